// Content verification: which candidates of one size have identical content.
#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

#include "core/analysis/duplicates/DuplicateAnalysisCalculator.h"
#include "core/analysis/duplicates/DuplicateAnalysisRunSupport.h"
#include "core/analysis/duplicates/DuplicateDigestStream.h"

namespace quorrel {
namespace {

using Group = DuplicateAnalysisCalculator::Group;
using DigestAnswer = std::optional<std::expected<DuplicateContentDigest, DuplicateFileReaderError>>;
using MetadataAnswer = duplicate_run::FetchedMetadata;

DuplicateAnalysisPhase phaseOf(DuplicateVerificationRange::Stage stage) {
  return stage == DuplicateVerificationRange::Stage::sample ? DuplicateAnalysisPhase::partialHash
                                                            : DuplicateAnalysisPhase::fullHash;
}

// The digests read ahead for one range of one size group, by candidate.
using RangeAnswers = std::unordered_map<std::int64_t, DigestAnswer>;

// The reads queued for one range of one size group: their answers, made before the reads are
// queued, and the tickets of its reads, one after another.
struct QueuedRange {
  RangeAnswers answers;
  std::size_t firstTicket = 0;
  std::size_t ticketCount = 0;
};

// One size group on its way through its ranges: the groups still standing, the next range, and
// the reads of that range and the few after it, queued ahead.
struct SizeGroupWork {
  std::vector<DuplicateVerificationRange> ranges;
  std::size_t nextRange = 0;
  std::vector<Group> groups;
  std::deque<QueuedRange> queued;

  bool isHashing() const { return nextRange < ranges.size() && !groups.empty(); }
};

// The refinement of the size groups range by range, from digests read ahead. The decisions are
// taken member by member in order, as if each digest were read just then, and a digest read ahead
// for a member that is no longer in a group is never looked at.
class RangeRefinement {
 public:
  RangeRefinement(AnalysisState& state, const DuplicateAnalysisCalculator::Cancellation& isCancelled,
                  const DuplicateAnalysisCalculator::ProgressHandler& progress, std::int64_t& readCounter)
      : state_(state), isCancelled_(isCancelled), progress_(progress), readCounter_(readCounter) {}

  // The groups refined by `range`, whose digests `answers` holds.
  std::expected<std::vector<Group>, DuplicateAnalysisError> refine(const std::vector<Group>& groups,
                                                                   const DuplicateVerificationRange& range,
                                                                   const RangeAnswers& answers) {
    const DuplicateAnalysisConfiguration& configuration = state_.configuration;
    std::vector<Group> refined;
    for (const Group& group : groups) {
      std::map<DigestKey, Group> buckets;
      for (const std::int64_t member : group) {
        readCounter_ += 1;
        if (readCounter_ % configuration.cancellationCheckInterval == 0 && isCancelled_ && isCancelled_()) {
          return std::unexpected(DuplicateAnalysisError::cancelled);
        }
        const auto found = answers.find(member);
        if (found == answers.end() || !found->second) {  // not read: the run was cancelled
          return std::unexpected(DuplicateAnalysisError::cancelled);
        }
        const auto& answer = *found->second;
        if (!answer) {
          if (auto cancelled = DuplicateAnalysisCalculator::rethrowIfCancelled(answer.error(), isCancelled_);
              !cancelled) {
            return std::unexpected(cancelled.error());
          }
          state_.addIssue(range.stage == DuplicateVerificationRange::Stage::sample
                              ? DuplicateAnalysisIssueCode::partialReadFailed
                              : DuplicateAnalysisIssueCode::fullReadFailed);
          continue;
        }
        countBytes(answer->bytesRead, range.stage);
        buckets[answer->digest].push_back(member);
      }
      for (auto& [digest, members] : buckets) {
        if (members.size() >= 2) {
          refined.push_back(std::move(members));
        }
      }
      if (readCounter_ % configuration.progressInterval == 0 && progress_) {
        progress_(duplicate_run::progressOf(state_, phaseOf(range.stage)));
      }
    }
    return refined;
  }

 private:
  void countBytes(std::int64_t bytes, DuplicateVerificationRange::Stage stage) {
    if (duplicate_run::addSaturating(state_.fullyHashedBytes, bytes)) {
      state_.addIssue(DuplicateAnalysisIssueCode::arithmeticOverflow);
    }
    if (stage == DuplicateVerificationRange::Stage::sample && duplicate_run::addSaturating(state_.sampledBytes, bytes)) {
      state_.addIssue(DuplicateAnalysisIssueCode::arithmeticOverflow);
    }
  }

  AnalysisState& state_;
  const DuplicateAnalysisCalculator::Cancellation& isCancelled_;
  const DuplicateAnalysisCalculator::ProgressHandler& progress_;
  std::int64_t& readCounter_;
};

// How many ranges of each size group are read ahead: one while the reads of the next ranges keep
// every worker busy, more when few files are left (large files near their end), so that the
// workers are not idle while the next decision waits for its last read. A read ahead is wasted only
// for a file that a range before it splits off while the read runs: one not yet started is skipped.
std::size_t rangesAhead(std::size_t readsOfNextRanges, std::size_t threads) {
  constexpr std::size_t kMostRangesAhead = 4;
  if (threads <= 1 || readsOfNextRanges == 0) {
    return 1;
  }
  return std::clamp<std::size_t>((2 * threads + readsOfNextRanges - 1) / readsOfNextRanges, 1, kMostRangesAhead);
}

// The verification's reads, queued on a stream range by range as the size groups go, and the
// refinement of each size group by its next range once that range's reads are in. The workers go
// on with the reads queued ahead meanwhile, so none waits for the slowest read of a batch. Reads
// of a file that no group holds any more are skipped.
class StreamedVerification {
 public:
  StreamedVerification(std::vector<SizeGroupWork>& work, AnalysisState& state,
                       const DuplicateContentReading& contentReader, const DuplicateDigestWorkers& workers,
                       const DuplicateAnalysisCalculator::Cancellation& isCancelled)
      : work_(work),
        state_(state),
        contentReader_(contentReader),
        threads_(workers.threadCount()),
        standing_(state.candidates.size()),
        dropped_(state.candidates.size()),
        stream_(workers, state.configuration.cancellationCheckInterval, isCancelled) {}

  // Refines every size group still hashing by its next range, in order.
  std::expected<void, DuplicateAnalysisError> refineNextRanges(RangeRefinement& refinement,
                                                               const DuplicateAnalysisCalculator::ProgressHandler& progress) {
    readsOfNextRanges_ = 0;
    for (const SizeGroupWork& sizeGroup : work_) {
      readsOfNextRanges_ += sizeGroup.isHashing() ? membersOf(sizeGroup) : 0;
    }
    for (std::size_t index = 0; index < work_.size(); ++index) {
      queueAhead(index);
    }
    for (std::size_t index = 0; index < work_.size(); ++index) {
      SizeGroupWork& sizeGroup = work_[index];
      if (!sizeGroup.isHashing()) {
        continue;
      }
      readsOfNextRanges_ -= membersOf(sizeGroup);
      const QueuedRange& next = sizeGroup.queued.front();
      for (std::size_t ticket = next.firstTicket; ticket < next.firstTicket + next.ticketCount; ++ticket) {
        if (!stream_.waitFor(ticket)) {
          return std::unexpected(DuplicateAnalysisError::cancelled);
        }
      }
      const DuplicateVerificationRange& range = sizeGroup.ranges[sizeGroup.nextRange];
      auto refined = refinement.refine(sizeGroup.groups, range, next.answers);
      if (!refined) {
        return std::unexpected(refined.error());
      }
      dropLeavers(sizeGroup.groups, *refined);
      sizeGroup.groups = std::move(*refined);
      sizeGroup.nextRange += 1;
      sizeGroup.queued.pop_front();
      if (progress) {
        progress(duplicate_run::progressOf(state_, phaseOf(range.stage)));
      }
      readsOfNextRanges_ += sizeGroup.isHashing() ? membersOf(sizeGroup) : 0;
      queueAhead(index);
    }
    return {};
  }

 private:
  // Queues the reads of the size group's ranges up to the read-ahead, for its members now.
  void queueAhead(std::size_t index) {
    SizeGroupWork& sizeGroup = work_[index];
    if (!sizeGroup.isHashing()) {
      return;
    }
    const std::size_t wanted = std::min(rangesAhead((readsOfNextRanges_ + 1) / 2, threads_),  // two files a read
                                        sizeGroup.ranges.size() - sizeGroup.nextRange);
    while (sizeGroup.queued.size() < wanted) {
      const DuplicateVerificationRange range = sizeGroup.ranges[sizeGroup.nextRange + sizeGroup.queued.size()];
      QueuedRange& queued = sizeGroup.queued.emplace_back();
      for (const Group& group : sizeGroup.groups) {
        for (const std::int64_t member : group) {
          queued.answers.emplace(member, std::nullopt);
        }
      }
      queued.firstTicket = queuedReads_;
      for (const Group& group : sizeGroup.groups) {  // in the groups' order, which is the files'
        for (std::size_t position = 0; position < group.size(); position += 2) {
          const std::int64_t first = group[position];
          const std::optional<std::int64_t> second =
              position + 1 < group.size() ? std::optional(group[position + 1]) : std::nullopt;
          queueRead(range, {first, &queued.answers.find(first)->second},
                    second ? std::optional(Reading{*second, &queued.answers.find(*second)->second}) : std::nullopt);
          queued.ticketCount += 1;
        }
      }
    }
  }

  struct Reading {
    std::int64_t candidate;
    DigestAnswer* answer;
  };

  // Queues the range's read of one member, or of two members of one group at once (so the reader
  // may digest them side by side); a member split off meanwhile is skipped.
  void queueRead(const DuplicateVerificationRange& range, Reading first, std::optional<Reading> second) {
    stream_.queue([this, range, first, second](const std::function<bool()>& cancelled) {
      const bool firstWanted = isWanted(first.candidate);
      const bool secondWanted = second && isWanted(second->candidate);
      const auto observation = [this](const Reading& reading) -> const DuplicatePathObservation& {
        return state_.candidates[static_cast<std::size_t>(reading.candidate)].observation;
      };
      const std::int64_t bufferBytes = state_.configuration.readBufferBytes;
      if (firstWanted && secondWanted) {
        auto [firstDigest, secondDigest] = contentReader_.rangeDigestPair(
            observation(first), observation(*second), range.offset, range.length, bufferBytes, cancelled);
        *first.answer = std::move(firstDigest);
        *second->answer = std::move(secondDigest);
        return;
      }
      for (const Reading* reading : {firstWanted ? &first : nullptr, secondWanted ? &*second : nullptr}) {
        if (reading != nullptr) {
          *reading->answer =
              contentReader_.rangeDigest(observation(*reading), range.offset, range.length, bufferBytes, cancelled);
        }
      }
    });
    queuedReads_ += 1;
  }

  bool isWanted(std::int64_t candidate) const {
    return !dropped_[static_cast<std::size_t>(candidate)].load(std::memory_order_relaxed);
  }

  static std::size_t membersOf(const SizeGroupWork& sizeGroup) {
    std::size_t members = 0;
    for (const Group& group : sizeGroup.groups) {
      members += group.size();
    }
    return members;
  }

  // Marks the members of `before` that no group of `after` holds, so that their reads queued ahead
  // are skipped.
  void dropLeavers(const std::vector<Group>& before, const std::vector<Group>& after) {
    for (const Group& group : after) {
      for (const std::int64_t member : group) {
        standing_[static_cast<std::size_t>(member)] = true;
      }
    }
    for (const Group& group : before) {
      for (const std::int64_t member : group) {
        if (!standing_[static_cast<std::size_t>(member)]) {
          dropped_[static_cast<std::size_t>(member)].store(true, std::memory_order_relaxed);
        }
      }
    }
    for (const Group& group : after) {
      for (const std::int64_t member : group) {
        standing_[static_cast<std::size_t>(member)] = false;
      }
    }
  }

  std::vector<SizeGroupWork>& work_;
  AnalysisState& state_;
  const DuplicateContentReading& contentReader_;
  std::size_t threads_;
  std::vector<bool> standing_;  // scratch of dropLeavers, all false between calls
  std::vector<std::atomic<bool>> dropped_;
  std::size_t readsOfNextRanges_ = 0;  // of the size groups still hashing, the next range each
  std::size_t queuedReads_ = 0;
  DuplicateDigestStream stream_;  // last: its reads use the members above, so it ends first
};

// The members of `group` whose fresh metadata (from `answers` at `cursor` on) still shows the
// version that was hashed, on the device of their root.
std::expected<Group, DuplicateAnalysisError> revalidateGroup(const Group& group, AnalysisState& state,
                                                             const std::vector<MetadataAnswer>& answers,
                                                             std::size_t& cursor,
                                                             const DuplicateAnalysisCalculator::Cancellation& isCancelled) {
  Group kept;
  std::int64_t position = 0;
  for (const std::int64_t member : group) {
    position += 1;
    if (position % state.configuration.cancellationCheckInterval == 0 && isCancelled && isCancelled()) {
      return std::unexpected(DuplicateAnalysisError::cancelled);
    }
    const MetadataAnswer& fresh = answers[cursor++];
    if (!fresh) {
      return std::unexpected(DuplicateAnalysisError::cancelled);
    }
    if (!*fresh) {
      if (auto cancelled = DuplicateAnalysisCalculator::rethrowIfCancelled(fresh->error(), isCancelled); !cancelled) {
        return std::unexpected(cancelled.error());
      }
      state.addIssue(DuplicateAnalysisIssueCode::metadataUnreadable);
      continue;
    }
    const DuplicatePathObservation& observed = state.candidates[static_cast<std::size_t>(member)].observation;
    const DuplicatePathObservation& now = fresh->value();
    const std::string accessRoot = observed.accessRootPath.value_or(state.roots.empty() ? observed.path : state.roots.front());
    const auto rootDevice = state.rootDeviceIDs.find(accessRoot);
    const std::uint64_t expectedDevice =
        rootDevice != state.rootDeviceIDs.end() ? rootDevice->second : observed.identity.deviceID;
    if (now.identity.deviceID != expectedDevice) {
      state.addIssue(DuplicateAnalysisIssueCode::filesystemBoundarySkipped);
      continue;
    }
    if (now.residency != DuplicateFileResidency::resident || observed.identity.deviceID != expectedDevice ||
        now.identity.inode != observed.identity.inode || now.logicalBytes != observed.logicalBytes ||
        now.modificationTime != observed.modificationTime || now.changeTime != observed.changeTime) {
      state.addIssue(DuplicateAnalysisIssueCode::changedDuringRead);
      continue;
    }
    kept.push_back(member);
  }
  return kept;
}

// Revalidates every group left standing, in size-group order, with the fresh metadata of all
// their members read ahead together.
std::expected<std::vector<Group>, DuplicateAnalysisError> revalidateAll(
    const std::vector<SizeGroupWork>& work, AnalysisState& state, const DuplicateFileMetadataReading& metadataReader,
    const DuplicateDigestWorkers& workers, const DuplicateAnalysisCalculator::Cancellation& isCancelled) {
  struct Check {
    const DuplicatePathObservation* observation;
    std::string accessRoot;
  };
  std::vector<Check> checks;
  for (const SizeGroupWork& sizeGroup : work) {
    for (const Group& group : sizeGroup.groups) {
      for (const std::int64_t member : group) {
        const DuplicatePathObservation& observation = state.candidates[static_cast<std::size_t>(member)].observation;
        checks.push_back({&observation, observation.accessRootPath.value_or(
                                            state.roots.empty() ? observation.path : state.roots.front())});
      }
    }
  }
  std::vector<MetadataAnswer> answers(checks.size());
  workers.forEach(
      checks.size(), state.configuration.cancellationCheckInterval,
      [&](std::size_t index, const std::function<bool()>&) {
        answers[index] = metadataReader.metadataOfOpenFile(checks[index].observation->path, checks[index].accessRoot);
      },
      isCancelled);
  std::vector<Group> verified;
  std::size_t cursor = 0;
  for (const SizeGroupWork& sizeGroup : work) {
    for (const Group& group : sizeGroup.groups) {
      auto kept = revalidateGroup(group, state, answers, cursor, isCancelled);
      if (!kept) {
        return std::unexpected(kept.error());
      }
      if (kept->size() >= 2) {
        verified.push_back(std::move(*kept));
      }
    }
  }
  return verified;
}

}  // namespace

std::vector<DuplicateAnalysisCalculator::Group> DuplicateAnalysisCalculator::sizeGroups(const AnalysisState& state) {
  std::map<std::int64_t, Group, std::greater<>> bySize;  // one group per size, so no tie to break
  for (std::size_t index = 0; index < state.candidates.size(); ++index) {
    bySize[state.candidates[index].observation.logicalBytes].push_back(static_cast<std::int64_t>(index));
  }
  std::vector<Group> groups;
  for (auto& [size, members] : bySize) {
    if (members.size() >= 2) {
      groups.push_back(std::move(members));
    }
  }
  return groups;
}

std::vector<DuplicateVerificationRange> DuplicateAnalysisCalculator::verificationRanges(
    std::int64_t logicalBytes, const DuplicateAnalysisConfiguration& configuration) {
  using Stage = DuplicateVerificationRange::Stage;
  std::vector<DuplicateVerificationRange> ranges;
  if (logicalBytes <= 0) {
    return ranges;
  }
  const std::int64_t sample = configuration.sampleBytes;
  const std::int64_t head = std::min(logicalBytes, sample);
  ranges.push_back({0, head, Stage::sample});
  const std::int64_t tailStart = std::max(head, logicalBytes - sample);
  if (tailStart < logicalBytes) {
    ranges.push_back({tailStart, logicalBytes - tailStart, Stage::sample});
  }
  if (head < logicalBytes - sample) {
    for (std::int64_t position = head; position < tailStart;) {
      const std::int64_t length = std::min(tailStart - position, configuration.verificationBlockBytes);
      ranges.push_back({position, length, Stage::verification});
      position += length;
    }
  }
  return ranges;
}

std::expected<std::vector<DuplicateAnalysisCalculator::Group>, DuplicateAnalysisError>
DuplicateAnalysisCalculator::verifyCandidates(AnalysisState& state, const DuplicateFileMetadataReading& metadataReader,
                                              const DuplicateContentReading& contentReader,
                                              const Cancellation& isCancelled, const ProgressHandler& progress,
                                              const DuplicateDigestWorkers& workers) {
  std::vector<SizeGroupWork> work;
  for (Group& group : sizeGroups(state)) {
    std::ranges::sort(group, [&](std::int64_t first, std::int64_t second) {
      return pathPrecedes(state.candidates[static_cast<std::size_t>(first)].observation.path,
                          state.candidates[static_cast<std::size_t>(second)].observation.path);
    });
    const std::int64_t size = state.candidates[static_cast<std::size_t>(group.front())].observation.logicalBytes;
    work.push_back({verificationRanges(size, state.configuration), 0, {std::move(group)}, {}});
  }
  // The reads of every size group still hashing are queued ahead together, so that the reads of
  // many small groups, of the many members of one, or of a few large files keep all workers busy.
  std::int64_t readCounter = 0;
  RangeRefinement refinement(state, isCancelled, progress, readCounter);
  {
    StreamedVerification verification(work, state, contentReader, workers, isCancelled);
    while (std::ranges::any_of(work, &SizeGroupWork::isHashing)) {
      if (auto refined = verification.refineNextRanges(refinement, progress); !refined) {
        return std::unexpected(refined.error());
      }
    }
  }
  auto verified = revalidateAll(work, state, metadataReader, workers, isCancelled);
  if (verified && progress) {
    progress(duplicate_run::progressOf(state, DuplicateAnalysisPhase::fullHash));
  }
  return verified;
}

}  // namespace quorrel
