/*
 * Folds what the scans of a volume report into coverage snapshots. Each scan's batches of records
 * and unreadable items gather in its own Observed, and the finish methods combine these with the
 * scan's progress into a Fields value from which current_ is built anew. An Observed has to be
 * cleared before its scan's first batch, by beginInitialScan or forgetFullRecovery, or the counts
 * of two scans add up. A subtree rescan or a publication instead copies the existing snapshot
 * field by field with the changed figures put in, and does nothing while there is no snapshot.
 */
#include "core/volume/actor/VolumeCoverageCollector.h"

#include <algorithm>

#include "platform/fs/FilePath.h"
#include "platform/time/Timestamp.h"

namespace quorrel {
namespace {

// These texts go with partial outcomes; a failed outcome carries the reason handed in by the
// caller.
constexpr std::string_view cancelledCoverageReason = "Scan cancelled before whole-root enumeration completed.";
constexpr std::string_view recoveryPendingCoverageReason = "Initial mutation recovery is pending.";
constexpr std::string_view abortedCoverageReason = "Scan aborted before whole-root enumeration completed.";

// Without progress, a failed scan counts as unreadable and other outcomes stay unknown. A failed
// scan with progress is partiallyReadable even when it met 0 unreadable items, because it never
// reached the end.
ScanFilesystemReadability finishedCoverageReadability(const std::optional<ScanProgress>& progress,
                                                      ScanCoverageOutcome outcome) {
  if (outcome == ScanCoverageOutcome::failed) {
    return progress ? ScanFilesystemReadability::partiallyReadable : ScanFilesystemReadability::unreadable;
  }
  if (!progress) {
    return ScanFilesystemReadability::unknown;
  }
  return progress->unreadableCount < 1 ? ScanFilesystemReadability::readable
                                       : ScanFilesystemReadability::partiallyReadable;
}

}  // namespace

VolumeCoverageCollector::VolumeCoverageCollector(ScanAccessScope accessScope,
                                                 FilesystemMetadataCapturePolicy capturePolicy)
    : accessScope_(accessScope),
      capturePolicy_(capturePolicy),
      accessPreflightReport_(ScanAccessPreflightReport::empty()) {}

// Counts and list diverge on purpose: a boundary is counted before the cap and the duplicate
// check. With 502 distinct mounts the count is 502 and the list holds 500; the same path twice
// counts 2 and is listed once.
void VolumeCoverageCollector::Observed::recordRecords(const std::vector<ScanRecord>& records) {
  std::int64_t mounts = 0;
  std::int64_t unavailable = 0;
  for (const ScanRecord& record : records) {
    if (!record.filesystemBoundary || *record.filesystemBoundary == ScanFilesystemBoundary::sameFilesystem) {
      continue;
    }
    // A boundary that is neither sameFilesystem nor differentFilesystem counts as one whose
    // identity is unavailable.
    const bool isMount = *record.filesystemBoundary == ScanFilesystemBoundary::differentFilesystem;
    (isMount ? mounts : unavailable) += 1;
    // Once the list is full, the path work and the search below are skipped too, so that linear
    // search never runs over more than 500 entries.
    if (boundaries.size() >= maximumBoundaryObservations) {
      continue;
    }
    std::string path = standardizePath(record.path);
    const bool known = std::ranges::any_of(boundaries, [&](const auto& observation) { return observation.path == path; });
    if (!known) {
      boundaries.push_back({std::move(path), isMount ? ScanCoverageBoundaryReason::mountBoundary
                                                     : ScanCoverageBoundaryReason::filesystemIdentityUnavailable});
    }
  }
  boundaryCounts.mountBoundaryCount = std::max<std::int64_t>(0, boundaryCounts.mountBoundaryCount + mounts);
  boundaryCounts.identityUnavailableCount =
      std::max<std::int64_t>(0, boundaryCounts.identityUnavailableCount + unavailable);
}

// An update can withdraw an earlier observation by path before adding its own. Paths are compared
// exactly as given, and without a replacedPath a repeated path is listed again.
void VolumeCoverageCollector::Observed::recordUnreadable(const ScanUnreadableUpdate& update) {
  if (update.replacedPath) {
    std::erase_if(unreadable, [&](const ScanUnreadableObservation& observation) {
      return observation.path == *update.replacedPath;
    });
  }
  unreadable.push_back(update.observation);
  // Kept whole because its running totals can exceed the number of listed observations;
  // initialUnreadableReport weighs them against the scan's progress.
  latestUnreadableUpdate = update;
}

ScanCoverageSnapshot::Fields VolumeCoverageCollector::commonFields(std::uint64_t publishedVersion) const {
  ScanCoverageSnapshot::Fields fields;
  fields.exclusionDescriptors = exclusionDescriptors_;
  fields.undescribedExclusionRuleCount = undescribedExclusionRuleCount_;
  fields.accessScope = accessScope_;
  fields.accessPreflightReport = accessPreflightReport_;
  fields.publishedVersion = publishedVersion;
  return fields;
}

// Progress and the collected records count boundaries of the same scan, so the larger figure wins
// and they are not summed: progress 3 and collected 5 give 5. The 0 in each list keeps a negative
// figure out.
void VolumeCoverageCollector::fillBoundaryCounts(ScanCoverageSnapshot::Fields& fields,
                                                 const std::optional<ScanProgress>& progress,
                                                 const Observed& observed) {
  const std::int64_t mounts = std::max<std::int64_t>(
      {0, progress ? progress->mountBoundaryCount : 0, observed.boundaryCounts.mountBoundaryCount});
  const std::int64_t unavailable = std::max<std::int64_t>(
      {0, progress ? progress->identityUnavailableCount : 0, observed.boundaryCounts.identityUnavailableCount});
  fields.filesystemBoundaryCoverage = ScanFilesystemBoundaryCoverage{mounts, unavailable};
  fields.filesystemBoundaryReport = ScanFilesystemBoundaryReport::make(observed.boundaries, mounts, unavailable);
}

// Picks the best source for the unreadable figures: progress with a system-restriction breakdown,
// weighed against the latest update; else the latest update alone; else, if the caller allows it,
// the report of the current snapshot.
std::optional<ScanUnreadableReport> VolumeCoverageCollector::initialUnreadableReport(
    const std::optional<ScanProgress>& progress, UnreadableFallback fallback) const {
  const std::optional<ScanUnreadableUpdate>& latest = initialScan_.latestUnreadableUpdate;
  const std::vector<ScanUnreadableObservation>& observations = initialScan_.unreadable;
  if (progress && progress->expectedSystemUnreadableCount) {
    if (latest) {
      // The restriction count comes from whichever side has the larger total, so the two belong
      // together. Progress 7 with 2 restricted against an update of 9 with 4 gives 9 and 4; on a
      // tie progress wins.
      const bool progressLeads = progress->unreadableCount >= latest->observedCount;
      return ScanUnreadableReport::make(
          observations, std::max(progress->unreadableCount, latest->observedCount),
          progressLeads ? *progress->expectedSystemUnreadableCount : latest->expectedSystemRestrictionCount);
    }
    // A negative count is not usable as a total, so control falls through to the fallback.
    if (progress->unreadableCount >= 0) {
      return ScanUnreadableReport::make(observations, progress->unreadableCount,
                                        *progress->expectedSystemUnreadableCount);
    }
  } else if (latest) {
    return ScanUnreadableReport::make(observations, latest->observedCount, latest->expectedSystemRestrictionCount);
  }
  if (fallback == UnreadableFallback::current && current_) {
    return current_->unreadableReport();
  }
  return std::nullopt;
}

// Once reset has made a snapshot, its metadata figures carry over from one initial-scan snapshot
// to the next and treeMetadata is ignored; refreshForPublication is what brings in the tree's
// figures.
FilesystemMetadataCoverage VolumeCoverageCollector::metadataOrTree(const FilesystemMetadataCoverage& treeMetadata) const {
  return current_ ? current_->metadataCoverage() : treeMetadata;
}

void VolumeCoverageCollector::reset(std::uint64_t publishedVersion, const ExclusionRules& exclusions) {
  exclusionDescriptors_ = exclusions.descriptors();
  undescribedExclusionRuleCount_ = exclusions.undescribedRuleCount();
  accessPreflightReport_ = ScanAccessPreflightReport::empty();
  // The rules and the empty access report must be stored first, as commonFields copies them from
  // the members.
  ScanCoverageSnapshot::Fields fields = commonFields(publishedVersion);
  fields.metadataCoverage = FilesystemMetadataCoverage{capturePolicy_};
  fields.filesystemBoundaryCoverage = ScanFilesystemBoundaryCoverage{0, 0};
  fields.filesystemBoundaryReport = ScanFilesystemBoundaryReport::make({}, 0, 0);
  fields.unreadableReport = ScanUnreadableReport::make({}, 0, 0);
  current_.emplace(std::move(fields));
}

// Kept in the member as well as patched into the snapshot: later snapshots take it from the member
// through commonFields.
void VolumeCoverageCollector::replaceAccessPreflightReport(ScanAccessPreflightReport report) {
  accessPreflightReport_ = std::move(report);
  if (current_) {
    current_ = current_->replacingAccessPreflightReport(accessPreflightReport_);
  }
}

void VolumeCoverageCollector::beginInitialScan() { initialScan_ = Observed{}; }

void VolumeCoverageCollector::recordInitialScanRecords(const std::vector<ScanRecord>& records) {
  initialScan_.recordRecords(records);
}

void VolumeCoverageCollector::recordInitialScanUnreadable(const ScanUnreadableUpdate& update) {
  initialScan_.recordUnreadable(update);
}

// Publishes a snapshot while the scan runs. Source, outcome and completion time are left at the
// defaults of Fields.
void VolumeCoverageCollector::updateInitialScan(const ScanProgress& progress, std::uint64_t publishedVersion) {
  ScanCoverageSnapshot::Fields fields = commonFields(publishedVersion);
  fields.bestKnownProgress = progress;
  // Zero unreadable items proves nothing yet, as the rest of the root may still hold some, so this
  // stays unknown where a finished scan would say readable.
  fields.filesystemReadability = progress.unreadableCount < 1 ? ScanFilesystemReadability::unknown
                                                              : ScanFilesystemReadability::partiallyReadable;
  fields.metadataCoverage = metadataOrTree(FilesystemMetadataCoverage{capturePolicy_});
  fillBoundaryCounts(fields, progress, initialScan_);
  fields.unreadableReport = initialUnreadableReport(progress, UnreadableFallback::none);
  current_.emplace(std::move(fields));
}

// Builds the final snapshot of the initial scan. It must run before initialScan_ is cleared,
// because the boundary and unreadable reports are drawn from it.
void VolumeCoverageCollector::finishInitialScan(const ScanCompletion& completion,
                                                const std::optional<ScanProgress>& progress,
                                                bool mutationRecoveryPending,
                                                const FilesystemMetadataCoverage& treeMetadata,
                                                std::uint64_t publishedVersion) {
  ScanCoverageSnapshot::Fields fields = commonFields(publishedVersion);
  switch (completion.kind) {
    case ScanCompletion::Kind::cancelled:
      fields.outcome = ScanCoverageOutcome::partial;
      fields.failureCode = "scan_cancelled";
      fields.failureReason = std::string(cancelledCoverageReason);
      break;
    case ScanCompletion::Kind::failed:
      fields.outcome = ScanCoverageOutcome::failed;
      fields.failureCode = "scan_failed";
      fields.failureReason = completion.reason;
      break;
    case ScanCompletion::Kind::completed:
      if (mutationRecoveryPending) {
        fields.outcome = ScanCoverageOutcome::partial;
        fields.failureCode = "initial_mutation_overlay_overflow";
        fields.failureReason = std::string(recoveryPendingCoverageReason);
      } else {
        // Missing progress cannot show that nothing was skipped, so it gives partial just as a
        // skippedCount of 1 would.
        fields.outcome = progress && progress->skippedCount == 0 ? ScanCoverageOutcome::complete
                                                                 : ScanCoverageOutcome::partial;
      }
      break;
  }
  fields.bestKnownProgress = progress;
  fields.completedAt = currentTimestamp();
  // Needs the outcome settled above, since a failed scan is judged by different rules.
  fields.filesystemReadability = finishedCoverageReadability(progress, fields.outcome);
  fields.metadataCoverage = metadataOrTree(treeMetadata);
  fillBoundaryCounts(fields, progress, initialScan_);
  // With no progress the previous snapshot's report is carried over as it stands, without
  // consulting the collected observations.
  fields.unreadableReport = progress ? initialUnreadableReport(progress, UnreadableFallback::current)
                                     : (current_ ? current_->unreadableReport() : std::nullopt);
  current_.emplace(std::move(fields));
}

// Ends a scan that delivered no completion. A given reason makes the outcome failed, none makes it
// partial; both carry the same failure code, so readers must look at the outcome to tell them
// apart.
void VolumeCoverageCollector::abortInitialScan(const std::optional<std::string>& reason,
                                               const std::optional<ScanProgress>& runningProgress,
                                               const FilesystemMetadataCoverage& treeMetadata,
                                               std::uint64_t publishedVersion) {
  ScanCoverageSnapshot::Fields fields = commonFields(publishedVersion);
  // The source is inherited, so a snapshot made by a full recovery keeps saying so after an abort.
  fields.source = current_ ? current_->source() : ScanCoverageSource::initial;
  fields.outcome = reason ? ScanCoverageOutcome::failed : ScanCoverageOutcome::partial;
  fields.failureCode = "scan_aborted";
  fields.failureReason = reason.value_or(std::string(abortedCoverageReason));
  // Progress already published in the snapshot goes before the caller's, and the same choice feeds
  // readability, boundary counts and the unreadable report below.
  const std::optional<ScanProgress> progress =
      current_ && current_->bestKnownProgress() ? current_->bestKnownProgress() : runningProgress;
  fields.bestKnownProgress = progress;
  fields.completedAt = currentTimestamp();
  fields.filesystemReadability = finishedCoverageReadability(progress, fields.outcome);
  fields.metadataCoverage = metadataOrTree(treeMetadata);
  fillBoundaryCounts(fields, progress, initialScan_);
  fields.unreadableReport = initialUnreadableReport(progress, UnreadableFallback::current);
  current_.emplace(std::move(fields));
}

void VolumeCoverageCollector::forgetFullRecovery() { fullRecovery_ = Observed{}; }

void VolumeCoverageCollector::recordFullRecoveryRecords(const std::vector<ScanRecord>& records) {
  fullRecovery_.recordRecords(records);
}

void VolumeCoverageCollector::recordFullRecoveryUnreadable(const ScanUnreadableUpdate& update) {
  fullRecovery_.recordUnreadable(update);
}

// Starts from fresh fields, so a failure code left by the initial scan disappears here. The
// observations come from fullRecovery_, and what the initial scan met plays no part.
void VolumeCoverageCollector::finishFullRecovery(const std::optional<ScanProgress>& progress,
                                                 const FilesystemMetadataCoverage& treeMetadata,
                                                 std::uint64_t publishedVersion) {
  ScanCoverageSnapshot::Fields fields = commonFields(publishedVersion);
  fields.source = ScanCoverageSource::fullRecovery;
  fields.outcome =
      progress && progress->skippedCount == 0 ? ScanCoverageOutcome::complete : ScanCoverageOutcome::partial;
  fields.bestKnownProgress = progress;
  fields.completedAt = currentTimestamp();
  fields.filesystemReadability = finishedCoverageReadability(progress, fields.outcome);
  // Taken straight from the tree, unlike in the initial scan: the previous snapshot's figures
  // describe the tree that was replaced.
  fields.metadataCoverage = treeMetadata;
  fillBoundaryCounts(fields, progress, fullRecovery_);
  // Without a breakdown or with a negative count the report stays unset; replaceSubtreeUnreadable
  // then has nothing to adjust and returns early.
  if (progress && progress->expectedSystemUnreadableCount && progress->unreadableCount >= 0) {
    fields.unreadableReport = ScanUnreadableReport::make(fullRecovery_.unreadable, progress->unreadableCount,
                                                         *progress->expectedSystemUnreadableCount);
  }
  current_.emplace(std::move(fields));
}

void VolumeCoverageCollector::replaceSubtreeUnreadable(const std::string& path,
                                                       const std::vector<ScanUnreadableObservation>& met,
                                                       std::int64_t metCount, std::int64_t metExpected) {
  // The adjustment needs both a report and progress to start from. While a scan is in progress its
  // own updates rebuild the snapshot, so a change made here would be overwritten.
  if (!current_ || !current_->unreadableReport() || !current_->bestKnownProgress() ||
      current_->outcome() == ScanCoverageOutcome::inProgress) {
    return;
  }
  const std::string subtree = standardizePath(path);
  const auto within = [&](const std::string& item) {
    // The separator check keeps siblings out: for "/a", "/a/b" is within but "/ab" is not. A root
    // of "/" already ends in the separator. Indexing is in range, as an item that starts with the
    // subtree and differs from it is longer.
    return item == subtree || (item.starts_with(subtree) && (subtree.ends_with('/') || item[subtree.size()] == '/'));
  };
  const ScanUnreadableReport& previous = *current_->unreadableReport();
  std::vector<ScanUnreadableObservation> kept;
  std::int64_t removed = 0;
  std::int64_t removedExpected = 0;
  for (const ScanUnreadableObservation& observation : previous.observations) {
    if (!within(observation.path)) {
      kept.push_back(observation);
      continue;
    }
    ++removed;
    removedExpected += observation.classification == ScanUnreadableClassification::expectedSystemRestriction ? 1 : 0;
  }
  if (removed == 0 && met.empty() && metCount == 0) {
    return;
  }
  kept.insert(kept.end(), met.begin(), met.end());
  // Items are subtracted as listed and added as counted. From 10 observed with 4 restricted,
  // removing 3 with 1 restricted and meeting 2 with 1 restricted gives 7 + 2 = 9 observed and 3 +
  // 1 = 4 restricted.
  const std::int64_t observed = std::max<std::int64_t>(0, previous.observedCount - removed) + std::max<std::int64_t>(0, metCount);
  const std::int64_t expected =
      std::max<std::int64_t>(0, previous.expectedSystemRestrictionCount - removedExpected) + std::max<std::int64_t>(0, metExpected);

  ScanProgress progress = *current_->bestKnownProgress();
  // A breakdown figure is filled in where the old progress had one, so an unknown stays unknown.
  // With 9 observed and 4 restricted the others come to 5; the min keeps that from going below
  // zero.
  progress = ScanProgress::make(std::move(progress.currentPath), progress.filesSeen, std::nullopt,
                                progress.excludedCount, observed,
                                progress.expectedSystemUnreadableCount ? std::optional(expected) : std::nullopt,
                                progress.otherUnreadableCount ? std::optional(observed - std::min(observed, expected))
                                                              : std::nullopt,
                                progress.mountBoundaryCount, progress.identityUnavailableCount, progress.bytesSeen,
                                progress.elapsed);
  ScanCoverageOutcome outcome = current_->outcome();
  // A clean subtree says nothing about the rest of the root, so a snapshot with a failure code
  // keeps its outcome: a cancelled scan stays partial even if nothing is skipped any more.
  if (outcome != ScanCoverageOutcome::failed && !current_->failureCode()) {
    outcome = progress.skippedCount == 0 ? ScanCoverageOutcome::complete : ScanCoverageOutcome::partial;
  }
  const ScanCoverageSnapshot& snapshot = *current_;
  // The initializers are positional and must follow the order in which Fields declares its
  // members. Version and completion time stay as they were; refreshForPublication sets the new
  // version.
  ScanCoverageSnapshot::Fields fields{
      snapshot.source(),
      outcome,
      progress,
      snapshot.failureCode(),
      snapshot.failureReason(),
      snapshot.completedAt(),
      snapshot.publishedVersion(),
      snapshot.exclusionDescriptors(),
      snapshot.undescribedExclusionRuleCount(),
      snapshot.accessScope(),
      finishedCoverageReadability(progress, outcome),
      snapshot.metadataCoverage(),
      snapshot.filesystemBoundaryCoverage(),
      ScanUnreadableReport::make(kept, observed, expected),
      snapshot.accessPreflightReport(),
      snapshot.filesystemBoundaryReport(),
  };
  // emplace destroys the old snapshot before building the new one, so everything read through
  // snapshot and previous must be in fields by now.
  current_.emplace(std::move(fields));
}

// Replaces the version and the metadata figures and carries the rest over, so outcome and
// unreadable counts survive a publication.
void VolumeCoverageCollector::refreshForPublication(const FilesystemMetadataCoverage& treeMetadata,
                                                    std::uint64_t publishedVersion) {
  if (!current_) {
    return;
  }
  const ScanCoverageSnapshot& previous = *current_;
  ScanCoverageSnapshot::Fields fields{
      previous.source(),
      previous.outcome(),
      previous.bestKnownProgress(),
      previous.failureCode(),
      previous.failureReason(),
      previous.completedAt(),
      publishedVersion,
      previous.exclusionDescriptors(),
      std::max<std::int64_t>(0, previous.undescribedExclusionRuleCount()),
      previous.accessScope(),
      previous.filesystemReadability(),
      treeMetadata,
      previous.filesystemBoundaryCoverage(),
      previous.unreadableReport(),
      previous.accessPreflightReport(),
      previous.filesystemBoundaryReport(),
  };
  current_.emplace(std::move(fields));
}

}  // namespace quorrel
