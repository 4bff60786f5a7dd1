// Result assembly: figures, rank order, the result limit, every path of the kept objects, and the
// result record.
#include <algorithm>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>

#include "core/analysis/duplicates/DuplicateAnalysisCalculator.h"
#include "core/analysis/duplicates/DuplicateAnalysisRunSupport.h"

namespace quorrel {
namespace {

using Calculator = DuplicateAnalysisCalculator;
using ExtentAnswer = std::optional<std::expected<std::vector<DuplicatePhysicalExtent>, DuplicateFileReaderError>>;

// The reference points into state.candidates, so it holds only while that vector is not resized.
// The index is not checked: it must come from a group or row built on the same state.
const DuplicatePathObservation& inventoryObservation(const AnalysisState& state, std::int64_t candidate) {
  return state.candidates[static_cast<std::size_t>(candidate)].observation;
}

// The rows of the verified groups in their order, with the members' extents read ahead together.
std::expected<std::vector<DuplicateResultRow>, DuplicateAnalysisError> makeResultRows(
    const std::vector<Calculator::Group>& groups, const DuplicateExtentReading& extentReader,
    const Calculator::Cancellation& isCancelled, AnalysisState& state, const DuplicateDigestWorkers& workers) {
  // Members of all groups lie in one flat list so that their extents can be read as a single
  // batch. With groups of 2, 3 and 2 members where the second holds empty files, firstAnswer is 0,
  // 2, 2 and members has 4 entries.
  std::vector<std::size_t> firstAnswer;  // per group, where its members' answers start
  std::vector<std::int64_t> members;
  for (const Calculator::Group& group : groups) {
    firstAnswer.push_back(members.size());
    if (inventoryObservation(state, group.front()).logicalBytes > 0) {  // empty files are never queried
      members.insert(members.end(), group.begin(), group.end());
    }
  }
  // Sized in full before the reads start: each read writes only the slot of its own index, so
  // reads on several threads need no lock. A slot that stays empty means its read never ran.
  std::vector<ExtentAnswer> answers(members.size());
  workers.forEach(
      members.size(), state.configuration.cancellationCheckInterval,
      [&](std::size_t index, const std::function<bool()>& readerCancelled) {
        answers[index] = extentReader.extents(inventoryObservation(state, members[index]), readerCancelled);
      },
      isCancelled);

  std::vector<DuplicateResultRow> rows;
  for (std::size_t groupIndex = 0; groupIndex < groups.size(); ++groupIndex) {
    const Calculator::Group& group = groups[groupIndex];
    // Checked once per group on the caller's thread, as the loop may go on for long after the
    // reads are done.
    if (isCancelled && isCancelled()) {
      return std::unexpected(DuplicateAnalysisError::cancelled);
    }
    const Calculator::UpperBound bound = Calculator::allocatedBytesUpperBound(group, state);
    // An overflowed bound is counted as an issue but does not drop the group; its row carries the
    // capped figure and the flag.
    if (bound.overflowed) {
      state.addIssue(DuplicateAnalysisIssueCode::arithmeticOverflow);
    }
    const auto allocation = Calculator::physicalAllocation(
        group,
        [&](std::size_t member) -> std::expected<std::vector<DuplicatePhysicalExtent>, DuplicateFileReaderError> {
          // The position within the group is added to the group's start in the flat list. A group
          // of empty files has no slots of its own, and physicalAllocation returns for size 0
          // before it asks for a member, so its start is never used to read.
          const ExtentAnswer& answer = answers[firstAnswer[groupIndex] + member];
          if (!answer) {  // not read: the run was cancelled
            return std::unexpected(DuplicateFileReaderError::cancelled);
          }
          return *answer;
        },
        isCancelled, state);
    // An error here ends the run. A group whose sharing could not be determined is not an error:
    // it arrives as an empty optional and the row falls back on its upper bound.
    if (!allocation) {
      return std::unexpected(allocation.error());
    }
    rows.push_back({group, bound.bytes, bound.overflowed, *allocation});
  }
  return rows;
}

// Every path of the objects of the kept rows, found by walking the included roots again; each
// object keeps its smallest paths within the limits.
class RetainedPathCollection {
 public:
  // Marks the members of the kept rows in a table indexed by candidate, so the walk can test each
  // file in constant time. The rows must already be cut to the result limit, or paths of dropped
  // groups would use up the shared byte budget.
  RetainedPathCollection(AnalysisState& state, const std::vector<DuplicateResultRow>& rows)
      : state_(state), flagged_(state.candidates.size(), false) {
    for (const DuplicateResultRow& row : rows) {
      for (const std::int64_t member : row.candidateIndices) {
        flagged_[static_cast<std::size_t>(member)] = true;
        anyFlagged_ = true;
      }
    }
  }

  std::expected<void, DuplicateAnalysisError> collect(const std::vector<DuplicateAnalysisRootSnapshot>& roots,
                                                      const DuplicateFileMetadataReading& metadataReader,
                                                      const DuplicateDigestWorkers& workers,
                                                      const Calculator::Cancellation& isCancelled) {
    // Without a flagged object the second walk, with its metadata reads, would find nothing to
    // keep.
    if (!anyFlagged_) {
      return {};
    }
    for (const DuplicateAnalysisRootSnapshot& root : roots) {
      // Only roots with a recorded device are walked again; the others have nothing to compare a
      // file's device with.
      const auto device = state_.rootDeviceIDs.find(root.rootPath);
      if (device == state_.rootDeviceIDs.end()) {
        continue;
      }
      auto walked = duplicate_run::walkWithMetadata(
          root.rootPath, root.snapshot, metadataReader, workers, state_, isCancelled,
          [&](const std::string&, const IndexNode& node, const duplicate_run::FetchedMetadata& metadata) {
            return visit(node, metadata, device->second, isCancelled);
          });
      if (!walked) {
        return walked;
      }
    }
    return {};
  }

  // The observations kept for a candidate; empty when none was.
  std::vector<DuplicatePathObservation> take(std::int64_t candidate) {
    // The list is moved out, so take is meant to be called once per candidate.
    const auto found = retained_.find(candidate);
    return found == retained_.end() ? std::vector<DuplicatePathObservation>{} : std::move(found->second);
  }

 private:
  // Keeps a path only if its fresh metadata still leads to a flagged object. Everything else is
  // passed over without an issue, and only cancellation stops the walk.
  std::expected<void, DuplicateAnalysisError> visit(const IndexNode& node, const duplicate_run::FetchedMetadata& metadata,
                                                    std::uint64_t rootDevice, const Calculator::Cancellation& isCancelled) {
    // Counts nodes of all kinds across all roots, so the cancellation interval does not start
    // again with each root.
    visitedNodes_ += 1;
    if (visitedNodes_ % state_.configuration.cancellationCheckInterval == 0 && isCancelled && isCancelled()) {
      return std::unexpected(DuplicateAnalysisError::cancelled);
    }
    if (node.kind() != NodeKind::file) {
      return {};
    }
    // No answer at all means the read was not made because of cancellation, unlike an answer that
    // holds a reader error, which merely skips the path below.
    if (!metadata) {
      return std::unexpected(DuplicateAnalysisError::cancelled);
    }
    // The device test comes after the error test because value() needs a successful read. A file
    // on another device than its root is left out.
    if (!*metadata || metadata->value().identity.deviceID != rootDevice) {
      return {};
    }
    const DuplicatePathObservation& observation = metadata->value();
    const auto candidate = state_.candidateIndexByIdentity.find(observation.identity);
    // The identity alone is not enough: the observation must also match the version seen in the
    // inventory, since the content was verified for that version. A path whose file changed
    // meanwhile is not listed as a copy.
    if (candidate == state_.candidateIndexByIdentity.end() || !flagged_[static_cast<std::size_t>(candidate->second)] ||
        !observation.matchesVersion(inventoryObservation(state_, candidate->second))) {
      return {};
    }
    // The operator[] creates an empty list even when the path is then refused; take returns that
    // empty list and makeVerifiedGroup falls back on the inventory's path.
    if (!Calculator::retainPathObservation(retained_[candidate->second], observation, retainedPathBytes_,
                                           state_.configuration)) {
      state_.addIssue(DuplicateAnalysisIssueCode::resultPathMemoryLimitReached);
    }
    return {};
  }

  AnalysisState& state_;
  std::vector<bool> flagged_;
  bool anyFlagged_ = false;
  std::unordered_map<std::int64_t, std::vector<DuplicatePathObservation>> retained_;
  // One budget for the paths of all objects together, not one per object.
  std::int64_t retainedPathBytes_ = 0;
  std::int64_t visitedNodes_ = 0;
};

// Compares paths only; an object's retained paths are distinct, so no tie arises among them.
bool observationPrecedes(const DuplicatePathObservation& first, const DuplicatePathObservation& second) {
  return Calculator::pathPrecedes(first.path, second.path);
}

// Turns a ranked row into the published group. Sizes, link count and identity come from the
// inventory, paths from the second walk.
VerifiedDuplicateGroup makeVerifiedGroup(const DuplicateResultRow& row, std::size_t position,
                                         RetainedPathCollection& collection, const AnalysisState& state) {
  VerifiedDuplicateGroup group;
  for (const std::int64_t member : row.candidateIndices) {
    const DuplicatePathObservation& inventory = inventoryObservation(state, member);
    std::vector<DuplicatePathObservation> observations = collection.take(member);
    // Every object needs at least one path, because the sort of the objects below reads
    // paths.front(). If the walk kept none, the inventory's own path stands in.
    if (observations.empty()) {
      observations.push_back(inventory);
    }
    // The retained list is in no useful order, since a full list has entries replaced in place.
    // Sorting first makes paths.front() the object's smallest kept path.
    std::ranges::stable_sort(observations, observationPrecedes);
    DuplicateCandidateObject object{inventory.identity, inventory.logicalBytes, inventory.allocatedBytes,
                                    inventory.linkCount, std::move(observations), {}};
    // Filled from the sorted observations, so paths and pathObservations correspond position by
    // position.
    for (const DuplicatePathObservation& observation : object.pathObservations) {
      object.paths.push_back(observation.path);
    }
    group.objects.push_back(std::move(object));
  }
  std::ranges::stable_sort(group.objects, [](const DuplicateCandidateObject& first, const DuplicateCandidateObject& second) {
    return Calculator::pathPrecedes(first.paths.front(), second.paths.front());
  });
  // Identifiers follow the final rank and start at 1: the row at position 0 gets the identifier
  // for 1.
  group.id = VerifiedDuplicateGroup::identifier(static_cast<std::int64_t>(position) + 1);
  group.logicalBytesPerObject = inventoryObservation(state, row.candidateIndices.front()).logicalBytes;
  group.allocatedBytesUpperBound = row.reclaim;
  group.allocatedByteUpperBoundOverflowed = row.overflow;
  group.physicalAllocation = row.physicalAllocation;
  return group;
}

// The first field is true only if no issue was counted, so this must run after the last step that
// can add one, including the path collection.
DuplicateAnalysisCoverage makeCoverage(const AnalysisState& state) {
  DuplicateAnalysisCoverage coverage{state.issueCounts.empty(),
                                     state.visitedNodeCount,
                                     state.observedFileCount,
                                     state.candidateObjectCount,
                                     state.sampledBytes,
                                     state.fullyHashedBytes,
                                     {},
                                     state.physicalExtentUnattributedGroupCount};
  for (const auto& [code, count] : state.issueCounts) {  // the map's order is the codes' order
    coverage.issues.push_back({code, count});
  }
  return coverage;
}

}  // namespace

namespace duplicate_run {

// The order of steps matters: figures are needed for ranking, ranking for the cut, and the cut
// decides whose paths are collected. Needs at least one root, as the first root's path is read
// without a check.
std::expected<DuplicateAnalysisResult, DuplicateAnalysisError> assembleResult(
    AnalysisState& state, const std::vector<DuplicateAnalysisRootSnapshot>& roots,
    const std::vector<Calculator::Group>& verifiedGroups, const Calculator::Readers& readers,
    const Calculator::ProgressHandler& progress, const Calculator::Cancellation& isCancelled,
    const DuplicateDigestWorkers& workers) {
  auto rows = makeResultRows(verifiedGroups, readers.extents, isCancelled, state, workers);
  if (!rows) {
    return std::unexpected(rows.error());
  }
  std::ranges::stable_sort(*rows, [&](const DuplicateResultRow& first, const DuplicateResultRow& second) {
    return Calculator::resultRowPrecedes(first, second, state);
  });
  const auto rowsBeforeLimit = static_cast<std::int64_t>(rows->size());
  if (rowsBeforeLimit > state.configuration.maximumResultGroups) {
    // The issue count grows by the number of dropped rows: 1,200 rows with a limit of 1,000 add
    // 200. As the rows are already ranked, the ones cut are the lowest.
    state.addIssue(DuplicateAnalysisIssueCode::resultLimitReached, rowsBeforeLimit - state.configuration.maximumResultGroups);
    rows->resize(static_cast<std::size_t>(state.configuration.maximumResultGroups));
  }
  RetainedPathCollection collection(state, *rows);
  if (auto collected = collection.collect(roots, readers.metadata, workers, isCancelled); !collected) {
    return std::unexpected(collected.error());
  }
  std::vector<VerifiedDuplicateGroup> groups;
  for (std::size_t position = 0; position < rows->size(); ++position) {
    groups.push_back(makeVerifiedGroup((*rows)[position], position, collection, state));
  }
  if (progress) {
    progress(progressOf(state, DuplicateAnalysisPhase::complete, std::ssize(groups)));
  }
  std::vector<std::string> rootPaths;
  for (const DuplicateAnalysisRootSnapshot& root : roots) {
    rootPaths.push_back(root.rootPath);
  }
  // Copied before the call because the order in which arguments are evaluated is not fixed, and
  // rootPaths is moved in the same call.
  std::string firstRootPath = rootPaths.front();
  return DuplicateAnalysisResult::make(std::move(firstRootPath), std::move(groups), makeCoverage(state), rowsBeforeLimit,
                                       std::move(rootPaths), state.rootOutcomes);
}

}  // namespace duplicate_run

DuplicateAnalysisCalculator::UpperBound DuplicateAnalysisCalculator::allocatedBytesUpperBound(
    const Group& group, const AnalysisState& state) {
  // A single member has no copy to delete, so its bound is 0 as well.
  if (group.size() <= 1 || inventoryObservation(state, group.front()).logicalBytes <= 0) {
    return {};
  }
  std::vector<std::int64_t> allocations;
  for (const std::int64_t member : group) {
    allocations.push_back(std::max<std::int64_t>(0, inventoryObservation(state, member).allocatedBytes));
  }
  std::ranges::sort(allocations);
  UpperBound bound;
  // Starts at 1 to leave out the smallest allocation, which stands for the copy that stays.
  // Allocations of 8192, 4096 and 4096 give 4096 + 8192 = 12288.
  for (std::size_t index = 1; index < allocations.size(); ++index) {
    if (__builtin_add_overflow(bound.bytes, allocations[index], &bound.bytes)) {
      // The sum is capped at the largest value, so an overflowed row ranks high by its bound
      // instead of wrapping to a negative figure.
      return {std::numeric_limits<std::int64_t>::max(), true};
    }
  }
  return bound;
}

bool DuplicateAnalysisCalculator::resultRowPrecedes(const DuplicateResultRow& first, const DuplicateResultRow& second,
                                                    const AnalysisState& state) {
  // The exact figure wins even when it is smaller: a group with a bound of 8192 but an exact 0
  // ranks below one with 4096.
  const auto figure = [](const DuplicateResultRow& row) {
    return row.physicalAllocation ? row.physicalAllocation->distinctDuplicateBytes : row.reclaim;
  };
  if (figure(first) != figure(second)) {
    return figure(first) > figure(second);
  }
  if (first.candidateIndices.size() != second.candidateIndices.size()) {
    return first.candidateIndices.size() > second.candidateIndices.size();
  }
  // The lead is the first member in group order with its inventory path, not the smallest path
  // found later, which is collected only after ranking.
  const DuplicatePathObservation& firstLead = inventoryObservation(state, first.candidateIndices.front());
  const DuplicatePathObservation& secondLead = inventoryObservation(state, second.candidateIndices.front());
  if (firstLead.logicalBytes != secondLead.logicalBytes) {
    return firstLead.logicalBytes > secondLead.logicalBytes;
  }
  return pathPrecedes(firstLead.path, secondLead.path);
}

bool DuplicateAnalysisCalculator::retainPathObservation(std::vector<DuplicatePathObservation>& retained,
                                                        DuplicatePathObservation observation,
                                                        std::int64_t& retainedPathBytes,
                                                        const DuplicateAnalysisConfiguration& configuration) {
  // A path seen again, as when one root lies inside another, counts as kept and is not charged
  // twice.
  if (std::ranges::any_of(retained, [&](const auto& kept) { return kept.path == observation.path; })) {
    return true;
  }
  const auto bytes = static_cast<std::int64_t>(observation.path.size());
  // What remains of the budget shared by all objects; both the append and the replacement below
  // are measured against it.
  const std::int64_t freeBytes = configuration.maximumRetainedPathBytes - retainedPathBytes;
  if (std::ssize(retained) < configuration.maximumPathsPerObject) {
    if (bytes > freeBytes) {
      return false;
    }
    retained.push_back(std::move(observation));
    retainedPathBytes += bytes;
    return true;
  }
  // Full: the new path takes the place of the greatest one when it sorts before it.
  auto greatest = retained.begin();
  // Finds the greatest kept path by a linear scan. This needs maximumPathsPerObject to be at least
  // 1, because with an empty list there would be no entry to compare with.
  for (auto entry = retained.begin(); entry != retained.end(); ++entry) {
    if (pathPrecedes(greatest->path, entry->path)) {
      greatest = entry;
    }
  }
  // Dropping a path because smaller ones fill the list is the normal limit, not a lack of budget,
  // hence true.
  if (!pathPrecedes(observation.path, greatest->path)) {
    return true;
  }
  // Only the difference is charged: a 30-byte path replacing a 50-byte one gives 20 bytes back. It
  // must be computed before the assignment overwrites the old path.
  const std::int64_t growth = bytes - static_cast<std::int64_t>(greatest->path.size());
  if (growth > freeBytes) {
    return false;
  }
  *greatest = std::move(observation);
  retainedPathBytes += growth;
  return true;
}

}  // namespace quorrel
