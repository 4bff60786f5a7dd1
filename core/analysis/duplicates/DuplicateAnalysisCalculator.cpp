/*
 * Runs a duplicates analysis over one or more index snapshots. Each available root is walked in
 * name order, its files' metadata is read ahead in batches on the workers, and the observations
 * are then admitted one by one to a candidate list shared by the roots. The finished inventory
 * goes to verifyCandidates, and its outcome to assembleResult. One AnalysisState carries the
 * counts, limits and issues through these steps and is changed here only between the parallel
 * reads, not during them. An unavailable root is recorded and passed over, while a cancellation
 * ends the run with an error and no result.
 */
#include "core/analysis/duplicates/DuplicateAnalysisCalculator.h"

#include <algorithm>
#include <limits>
#include <map>
#include <utility>

#include "core/analysis/duplicates/DuplicateAnalysisRunSupport.h"
#include "platform/text/UnicodeText.h"

namespace quorrel {

namespace duplicate_run {

// The values are matched to the fields by position, so this order must follow the declaration of
// DuplicateAnalysisProgress.
DuplicateAnalysisProgress progressOf(const AnalysisState& state, DuplicateAnalysisPhase phase,
                                     std::int64_t verifiedGroupCount) {
  return {phase,
          state.visitedNodeCount,
          state.observedFileCount,
          state.candidateObjectCount,
          state.sampledBytes,
          state.fullyHashedBytes,
          verifiedGroupCount};
}

// Returns true when this addition hit the ceiling. With `total` 5 below the maximum and `bytes`
// 10, `total` becomes the maximum. `bytes` must not be negative, since an overflow in either
// direction ends at the maximum.
bool addSaturating(std::int64_t& total, std::int64_t bytes) noexcept {
  if (__builtin_add_overflow(total, bytes, &total)) {
    total = std::numeric_limits<std::int64_t>::max();
    return true;
  }
  return false;
}

namespace {

// Nodes whose metadata is read ahead together: enough to keep every worker busy, few enough that
// the paths held meanwhile stay small.
constexpr std::size_t kMetadataBatchNodes = 2048;

// Owns its path, because the string handed to the walk's visitor does not outlive that step of the
// walk.
struct PendingNode {
  std::string path;
  IndexNode node;
};

}  // namespace

// Collects nodes until a batch is full, reads the metadata of its files in parallel, then visits
// the batch in walk order on the calling thread. The visitor may therefore change shared state
// without a lock, and its results do not depend on which worker finishes first. An error from the
// visitor ends the walk.
std::expected<void, DuplicateAnalysisError> walkWithMetadata(const std::string& rootPath, const IndexNode& snapshot,
                                                             const DuplicateFileMetadataReading& metadataReader,
                                                             const DuplicateDigestWorkers& workers,
                                                             const AnalysisState& state,
                                                             const DuplicateAnalysisCalculator::Cancellation& isCancelled,
                                                             const MetadataVisitor& visit) {
  std::vector<PendingNode> pending;
  std::vector<FetchedMetadata> metadata;
  // Positions in `pending` of the entries that are files, so that the workers are handed no
  // directories or links.
  std::vector<std::size_t> files;
  const auto flush = [&]() -> std::expected<void, DuplicateAnalysisError> {
    files.clear();
    for (std::size_t index = 0; index < pending.size(); ++index) {
      if (pending[index].node.kind() == NodeKind::file) {
        files.push_back(index);
      }
    }
    // Clears what the previous batch left. An entry stays empty for a node that is not a file, and
    // for a file whose read was never made.
    metadata.assign(pending.size(), std::nullopt);
    workers.forEach(
        files.size(), state.configuration.cancellationCheckInterval,
        [&](std::size_t file, const std::function<bool()>&) {
          // Each task writes to a slot of its own, and the vector is not resized meanwhile, so the
          // workers need no lock.
          metadata[files[file]] = metadataReader.metadataOfOpenFile(pending[files[file]].path, rootPath);
        },
        isCancelled);
    for (std::size_t index = 0; index < pending.size(); ++index) {
      if (auto visited = visit(pending[index].path, pending[index].node, metadata[index]); !visited) {
        return visited;
      }
    }
    pending.clear();
    return {};
  };
  auto walked = DuplicateAnalysisCalculator::walkSnapshot(
      rootPath, snapshot, [&](const std::string& path, const IndexNode& node) -> std::expected<void, DuplicateAnalysisError> {
        pending.push_back({path, node});
        // A walk of 5,000 nodes flushes at 2,048 and again at 4,096; the remaining 904 wait for
        // the flush after the walk.
        return pending.size() < kMetadataBatchNodes ? std::expected<void, DuplicateAnalysisError>{} : flush();
      });
  if (!walked) {
    return walked;
  }
  // Without this last flush the nodes of an incomplete batch would never be visited.
  return flush();
}

}  // namespace duplicate_run

namespace {

using duplicate_run::FetchedMetadata;
using duplicate_run::progressOf;
using Cancellation = DuplicateAnalysisCalculator::Cancellation;

// Adds a separator only where the parent has none: "/" and "a" give "/a", while "/data" and "a"
// give "/data/a".
std::string childPath(const std::string& parent, std::string_view name) {
  std::string path = parent;
  if (!path.ends_with('/')) {
    path += '/';
  }
  path += name;
  return path;
}

// Sorts a copy, leaving the snapshot as it is. The fixed order matters because the first path met
// for an object becomes its candidate's observation, and the limits keep whatever comes first.
std::vector<IndexNode> childrenByName(const IndexNode& directory) {
  std::vector<IndexNode> children(directory.children().begin(), directory.children().end());
  std::ranges::sort(children, [](const IndexNode& first, const IndexNode& second) {
    return DuplicateAnalysisCalculator::pathPrecedes(first.name(), second.name());
  });
  return children;
}

// A directory whose children are partly walked; nextChildIndex is where the walk resumes once a
// subdirectory is finished.
struct SnapshotTraversalFrame {
  std::string path;
  std::vector<IndexNode> children;
  std::size_t nextChildIndex = 0;
};

AnalysisState makeState(const std::vector<DuplicateAnalysisRootSnapshot>& roots,
                        const DuplicateAnalysisConfiguration& configuration) {
  AnalysisState state;
  for (const auto& root : roots) {
    state.roots.push_back(root.rootPath);
  }
  state.configuration = configuration;
  // The configured limit may be far larger than the files found, so at most 16,384 places are
  // reserved up front: a limit of 1,000,000 reserves 16,384, a limit of 500 reserves 500.
  const auto reserved = static_cast<std::size_t>(std::min<std::int64_t>(configuration.maximumCandidateObjects, 16'384));
  state.candidates.reserve(reserved);
  state.candidateIndexByIdentity.reserve(reserved);
  return state;
}

// Admits one file's fresh observation to the inventory, by the checks in their order; each file
// counts at most one issue.
void observeFile(AnalysisState& state, const std::expected<DuplicatePathObservation, DuplicateFileReaderError>& read,
                 std::uint64_t rootDevice) {
  if (!read) {
    state.addIssue(read.error() == DuplicateFileReaderError::notRegularFile
                       ? DuplicateAnalysisIssueCode::notRegularFile
                       : DuplicateAnalysisIssueCode::metadataUnreadable);
    return;
  }
  const DuplicatePathObservation& observation = *read;
  const DuplicateAnalysisConfiguration& configuration = state.configuration;
  state.observedFileCount += 1;
  // A walk can cross into another file system mounted below the root; such files are counted as
  // observed but not admitted.
  if (observation.identity.deviceID != rootDevice) {
    state.addIssue(DuplicateAnalysisIssueCode::filesystemBoundarySkipped);
    return;
  }
  // Leaving out a small file is the configuration's choice, so it is no issue. This comes before
  // the residency check, so a small offline file raises none either.
  if (observation.logicalBytes < configuration.minimumLogicalBytes) {
    return;
  }
  if (observation.residency != DuplicateFileResidency::resident) {
    state.addIssue(observation.residency == DuplicateFileResidency::offline
                       ? DuplicateAnalysisIssueCode::offlinePlaceholder
                       : DuplicateAnalysisIssueCode::unknownResidency);
    return;
  }
  // The same object met again, through a hard link or through an overlapping root, adds to its
  // path count instead of becoming a second candidate. This precedes the limits below, so a full
  // inventory still counts further paths of the objects it holds.
  if (const auto known = state.candidateIndexByIdentity.find(observation.identity);
      known != state.candidateIndexByIdentity.end()) {
    AnalysisCandidate& candidate = state.candidates[static_cast<std::size_t>(known->second)];
    // A file that differs from its first observation has changed during the run, so this path is
    // not counted with the earlier one.
    if (!observation.matchesVersion(candidate.observation)) {
      state.addIssue(DuplicateAnalysisIssueCode::changedDuringRead);
      return;
    }
    // The limit does not stop the count: with a limit of 3, the fourth path raises the issue and
    // the count still becomes 4.
    if (candidate.observedPathCount >= configuration.maximumPathsPerObject) {
      state.addIssue(DuplicateAnalysisIssueCode::pathLimitReached);
    }
    duplicate_run::addSaturating(candidate.observedPathCount, 1);
    return;
  }
  if (std::ssize(state.candidates) >= configuration.maximumCandidateObjects) {
    state.addIssue(DuplicateAnalysisIssueCode::candidateLimitReached);
    return;
  }
  const auto pathBytes = static_cast<std::int64_t>(observation.path.size());
  // Compares with what is left of the budget rather than adding first, so the sum cannot overflow.
  // With a budget of 1,000 and 990 used, a path of 10 bytes fits and one of 11 does not.
  if (pathBytes > configuration.maximumCandidatePathBytes - state.retainedCandidatePathBytes) {
    state.addIssue(DuplicateAnalysisIssueCode::candidatePathMemoryLimitReached);
    return;
  }
  // The size before the push is the position the new candidate is about to take, so this line must
  // come before push_back.
  state.candidateIndexByIdentity.emplace(observation.identity, std::ssize(state.candidates));
  state.candidates.push_back({observation, 1});
  state.retainedCandidatePathBytes += pathBytes;
}

// Takes one root's files into the shared state. Its counters run on from the roots before it, so
// the cancellation and progress intervals span the whole run rather than starting again at each
// root.
std::expected<void, DuplicateAnalysisError> inventoryRoot(AnalysisState& state,
                                                          const DuplicateAnalysisRootSnapshot& root,
                                                          std::uint64_t rootDevice,
                                                          const DuplicateAnalysisCalculator::Readers& readers,
                                                          const DuplicateAnalysisCalculator::ProgressHandler& progress,
                                                          const Cancellation& isCancelled,
                                                          const DuplicateDigestWorkers& workers) {
  const DuplicateAnalysisConfiguration& configuration = state.configuration;
  return duplicate_run::walkWithMetadata(
      root.rootPath, root.snapshot, readers.metadata, workers, state, isCancelled,
      [&](const std::string&, const IndexNode& node,
          const FetchedMetadata& metadata) -> std::expected<void, DuplicateAnalysisError> {
        state.visitedNodeCount += 1;
        if (state.visitedNodeCount % configuration.cancellationCheckInterval == 0 && isCancelled && isCancelled()) {
          return std::unexpected(DuplicateAnalysisError::cancelled);
        }
        if (state.visitedNodeCount % configuration.progressInterval == 0 && progress) {
          progress(progressOf(state, DuplicateAnalysisPhase::inventory));
        }
        if (node.kind() != NodeKind::file) {
          return {};
        }
        // The workers leave a file's slot empty when they stop early, so this is taken as a
        // cancellation, not as an unreadable file.
        if (!metadata) {
          return std::unexpected(DuplicateAnalysisError::cancelled);
        }
        observeFile(state, *metadata, rootDevice);
        return {};
      });
}

// Counts the objects that share their size with at least one other, since a file of unique size
// can have no duplicate. Sizes 10, 10, 10, 20 and 30 give 3.
void countCandidates(AnalysisState& state) {
  std::map<std::int64_t, std::int64_t> objectsBySize;
  for (const AnalysisCandidate& candidate : state.candidates) {
    objectsBySize[candidate.observation.logicalBytes] += 1;
  }
  state.candidateObjectCount = 0;
  for (const auto& [size, objects] : objectsBySize) {
    if (objects >= 2) {
      state.candidateObjectCount += objects;
    }
  }
}

}  // namespace

std::expected<DuplicateAnalysisResult, DuplicateAnalysisError> DuplicateAnalysisCalculator::analyze(
    const std::vector<DuplicateAnalysisRootSnapshot>& roots,
    const std::unordered_map<std::string, std::string>& unavailableRootMessages,
    const DuplicateAnalysisConfiguration& configuration, const Readers& readers, const ProgressHandler& progress,
    const Cancellation& isCancelled, const DuplicateDigestWorkers& workers) {
  if (!configuration.isValid()) {
    return std::unexpected(DuplicateAnalysisError::invalidConfiguration);
  }
  if (roots.empty()) {
    return DuplicateAnalysisResult::make("", {}, {}, 0, std::vector<std::string>{});
  }
  AnalysisState state = makeState(roots, configuration);
  for (const DuplicateAnalysisRootSnapshot& root : roots) {
    // The caller already knows this root to be unavailable, so its message is passed on and the
    // device is not asked for.
    if (const auto skipped = unavailableRootMessages.find(root.rootPath); skipped != unavailableRootMessages.end()) {
      state.addIssue(DuplicateAnalysisIssueCode::rootFilesystemUnavailable);
      state.rootOutcomes.push_back({root.rootPath, DuplicateAnalysisRootStatus::unavailable, skipped->second});
      continue;
    }
    // The root's device is what each file below it is compared with, so without it the root cannot
    // be walked.
    const auto device = readers.metadata.deviceID(root.rootPath);
    if (!device) {
      state.addIssue(DuplicateAnalysisIssueCode::rootFilesystemUnavailable);
      state.rootOutcomes.push_back({root.rootPath, DuplicateAnalysisRootStatus::unavailable,
                                    std::string(DuplicateAnalysisRootOutcome::unavailableRootMessage)});
      continue;
    }
    state.rootDeviceIDs[root.rootPath] = *device;
    state.rootOutcomes.push_back({root.rootPath, DuplicateAnalysisRootStatus::included, std::nullopt});
    if (auto walked = inventoryRoot(state, root, *device, readers, progress, isCancelled, workers); !walked) {
      return std::unexpected(walked.error());
    }
  }
  // Must follow the last root, because files of equal size may lie under different roots. The
  // progress report after it then carries the final inventory figures, whatever the interval.
  countCandidates(state);
  if (progress) {
    progress(progressOf(state, DuplicateAnalysisPhase::inventory));
  }
  auto verified = verifyCandidates(state, readers.metadata, readers.content, isCancelled, progress, workers);
  if (!verified) {
    return std::unexpected(verified.error());
  }
  return duplicate_run::assembleResult(state, roots, *verified, readers, progress, isCancelled, workers);
}

std::expected<DuplicateAnalysisResult, DuplicateAnalysisError> DuplicateAnalysisCalculator::analyzeRoot(
    const IndexNode& snapshot, const std::string& rootPath, const DuplicateAnalysisConfiguration& configuration,
    const Readers& readers, const ProgressHandler& progress, const Cancellation& isCancelled,
    const DuplicateDigestWorkers& workers) {
  return analyze({{rootPath, snapshot}}, {}, configuration, readers, progress, isCancelled, workers);
}

std::expected<DuplicateAnalysisResult, DuplicateAnalysisError> DuplicateAnalysisCalculator::analyzeRoots(
    const std::vector<DuplicateAnalysisRootSnapshot>& roots, const DuplicateAnalysisConfiguration& configuration,
    const Readers& readers, const ProgressHandler& progress, const Cancellation& isCancelled,
    const DuplicateDigestWorkers& workers) {
  return analyze(roots, {}, configuration, readers, progress, isCancelled, workers);
}

// Visits a folder before its contents and finishes each subfolder before the next sibling. An
// explicit stack replaces recursion, so a deep tree does not use up the call stack. An error from
// the visitor stops the walk at once and is returned unchanged.
std::expected<void, DuplicateAnalysisError> DuplicateAnalysisCalculator::walkSnapshot(const std::string& rootPath,
                                                                                      const IndexNode& snapshot,
                                                                                      const SnapshotVisitor& visitor) {
  if (auto visited = visitor(rootPath, snapshot); !visited) {
    return visited;
  }
  if (snapshot.kind() != NodeKind::directory) {
    return {};
  }
  std::vector<SnapshotTraversalFrame> stack;
  stack.push_back({rootPath, childrenByName(snapshot), 0});
  while (!stack.empty()) {
    SnapshotTraversalFrame& top = stack.back();
    if (top.nextChildIndex >= top.children.size()) {
      stack.pop_back();
      continue;
    }
    // Copied, not referenced: pushing a frame below may move the stack's storage, and the index
    // must advance before that so the walk resumes at the next sibling.
    const IndexNode child = top.children[top.nextChildIndex++];
    std::string path = childPath(top.path, child.name());
    if (auto visited = visitor(path, child); !visited) {
      return visited;
    }
    if (child.kind() == NodeKind::directory) {
      stack.push_back({std::move(path), childrenByName(child), 0});  // `top` is not used past here
    }
  }
  return {};
}

// Tells a cancellation apart from an ordinary read failure. Success means that the run goes on and
// the caller still has the failure to deal with. The flag is asked as well, since a cancelled run
// may surface as some other error.
std::expected<void, DuplicateAnalysisError> DuplicateAnalysisCalculator::rethrowIfCancelled(
    DuplicateFileReaderError failure, const Cancellation& isCancelled) {
  if (failure == DuplicateFileReaderError::cancelled || (isCancelled && isCancelled())) {
    return std::unexpected(DuplicateAnalysisError::cancelled);
  }
  return {};
}

// Names that compareText finds equal are ordered by their bytes, so two different strings never
// tie and the sort gives one definite order.
bool DuplicateAnalysisCalculator::pathPrecedes(std::string_view first, std::string_view second) {
  const auto order = compareText(first, second, CaseSensitivity::sensitive);
  return order != 0 ? order < 0 : first < second;
}

}  // namespace quorrel
