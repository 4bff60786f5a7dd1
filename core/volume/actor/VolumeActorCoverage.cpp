#include <algorithm>
#include <chrono>

#include "core/volume/actor/VolumeActor.h"
#include "platform/time/Timestamp.h"

namespace quorrel {
namespace {

constexpr std::string_view cancelledCoverageReason = "Scan cancelled before whole-root enumeration completed.";
constexpr std::string_view recoveryPendingCoverageReason = "Initial mutation recovery is pending.";
constexpr std::string_view abortedCoverageReason = "Scan aborted before whole-root enumeration completed.";

ScanFilesystemReadability finishedReadability(const std::optional<ScanProgress>& progress,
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

ScanCoverageSnapshot::Fields VolumeActor::commonCoverageFields() const {
  ScanCoverageSnapshot::Fields fields;
  fields.exclusionDescriptors = configuration_.exclusions.descriptors();
  fields.undescribedExclusionRuleCount = configuration_.exclusions.undescribedRuleCount();
  fields.accessScope = configuration_.accessScope;
  fields.accessPreflightReport = accessPreflightReport_;
  fields.publishedVersion = lastPublishedVersion_;
  return fields;
}

void VolumeActor::fillBoundaryCounts(ScanCoverageSnapshot::Fields& fields, const std::optional<ScanProgress>& progress,
                                     const ScanFilesystemBoundaryCoverage& observed,
                                     const std::vector<ScanFilesystemBoundaryObservation>& observations) const {
  const std::int64_t mounts =
      std::max<std::int64_t>({0, progress ? progress->mountBoundaryCount : 0, observed.mountBoundaryCount});
  const std::int64_t unavailable =
      std::max<std::int64_t>({0, progress ? progress->identityUnavailableCount : 0, observed.identityUnavailableCount});
  fields.filesystemBoundaryCoverage = ScanFilesystemBoundaryCoverage{mounts, unavailable};
  fields.filesystemBoundaryReport =
      ScanFilesystemBoundaryReport::make(observations, mounts, unavailable);
}

std::optional<ScanUnreadableReport> VolumeActor::unreadableReport(const std::optional<ScanProgress>& progress,
                                                                  CoverageFallback fallback) const {
  const std::optional<ScanUnreadableUpdate>& latest = latestInitialUnreadableUpdate_;
  if (progress && progress->expectedSystemUnreadableCount) {
    if (latest) {
      const bool progressLeads = progress->unreadableCount >= latest->observedCount;
      return ScanUnreadableReport::make(
          initialUnreadableObservations_, std::max(progress->unreadableCount, latest->observedCount),
          progressLeads ? *progress->expectedSystemUnreadableCount : latest->expectedSystemRestrictionCount);
    }
    if (progress->unreadableCount >= 0) {
      return ScanUnreadableReport::make(initialUnreadableObservations_, progress->unreadableCount,
                                        *progress->expectedSystemUnreadableCount);
    }
  } else if (latest) {
    return ScanUnreadableReport::make(initialUnreadableObservations_, latest->observedCount,
                                      latest->expectedSystemRestrictionCount);
  }
  if (fallback == CoverageFallback::current && scanCoverage_) {
    return scanCoverage_->unreadableReport();
  }
  return std::nullopt;
}

void VolumeActor::resetScanCoverage() {
  accessPreflightReport_ = ScanAccessPreflightReport::empty();
  ScanCoverageSnapshot::Fields fields = commonCoverageFields();
  fields.metadataCoverage = FilesystemMetadataCoverage{configuration_.filesystemMetadataCapturePolicy};
  fields.filesystemBoundaryCoverage = ScanFilesystemBoundaryCoverage{0, 0};
  fields.filesystemBoundaryReport = ScanFilesystemBoundaryReport::make({}, 0, 0);
  fields.unreadableReport = ScanUnreadableReport::make({}, 0, 0);
  scanCoverage_.emplace(std::move(fields));
}

void VolumeActor::updateInitialScanCoverage(const ScanProgress& progress) {
  if (scanRunState_ != ScanRunState::scanning) {
    return;
  }
  ScanCoverageSnapshot::Fields fields = commonCoverageFields();
  fields.bestKnownProgress = progress;
  fields.filesystemReadability = progress.unreadableCount < 1 ? ScanFilesystemReadability::unknown
                                                              : ScanFilesystemReadability::partiallyReadable;
  fields.metadataCoverage = scanCoverage_ ? scanCoverage_->metadataCoverage()
                                          : FilesystemMetadataCoverage{configuration_.filesystemMetadataCapturePolicy};
  fillBoundaryCounts(fields, progress, initialObservedFilesystemBoundaryCoverage_, initialFilesystemBoundaryObservations_);
  fields.unreadableReport = unreadableReport(progress, CoverageFallback::none);
  scanCoverage_.emplace(std::move(fields));
}

void VolumeActor::finishInitialScanCoverage(const ScanCompletion& completion,
                                            const std::optional<ScanProgress>& progress,
                                            bool mutationRecoveryPending) {
  ScanCoverageSnapshot::Fields fields = commonCoverageFields();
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
        fields.outcome = progress && progress->skippedCount == 0 ? ScanCoverageOutcome::complete
                                                                 : ScanCoverageOutcome::partial;
      }
      break;
  }
  fields.bestKnownProgress = progress;
  fields.completedAt = currentTimestamp();
  fields.filesystemReadability = finishedReadability(progress, fields.outcome);
  fields.metadataCoverage = scanCoverage_ ? scanCoverage_->metadataCoverage() : index_.metadataCoverage();
  fillBoundaryCounts(fields, progress, initialObservedFilesystemBoundaryCoverage_, initialFilesystemBoundaryObservations_);
  fields.unreadableReport =
      progress ? unreadableReport(progress, CoverageFallback::current)
               : (scanCoverage_ ? scanCoverage_->unreadableReport() : std::nullopt);
  scanCoverage_.emplace(std::move(fields));
}

void VolumeActor::abortInitialScanCoverage(const std::optional<std::string>& reason) {
  ScanCoverageSnapshot::Fields fields = commonCoverageFields();
  fields.source = scanCoverage_ ? scanCoverage_->source() : ScanCoverageSource::initial;
  fields.outcome = reason ? ScanCoverageOutcome::failed : ScanCoverageOutcome::partial;
  fields.failureCode = "scan_aborted";
  fields.failureReason = reason.value_or(std::string(abortedCoverageReason));
  const std::optional<ScanProgress> progress =
      scanCoverage_ && scanCoverage_->bestKnownProgress() ? scanCoverage_->bestKnownProgress() : initialScanProgress_;
  fields.bestKnownProgress = progress;
  fields.completedAt = currentTimestamp();
  fields.filesystemReadability = finishedReadability(progress, fields.outcome);
  fields.metadataCoverage = scanCoverage_ ? scanCoverage_->metadataCoverage() : index_.metadataCoverage();
  fillBoundaryCounts(fields, progress, initialObservedFilesystemBoundaryCoverage_, initialFilesystemBoundaryObservations_);
  fields.unreadableReport = unreadableReport(progress, CoverageFallback::current);
  scanCoverage_.emplace(std::move(fields));
}

void VolumeActor::updateFullRecoveryCoverage(const std::optional<ScanProgress>& progress,
                                             std::uint64_t publishedVersion) {
  ScanCoverageSnapshot::Fields fields = commonCoverageFields();
  fields.source = ScanCoverageSource::fullRecovery;
  fields.outcome =
      progress && progress->skippedCount == 0 ? ScanCoverageOutcome::complete : ScanCoverageOutcome::partial;
  fields.bestKnownProgress = progress;
  fields.completedAt = currentTimestamp();
  fields.publishedVersion = publishedVersion;
  fields.filesystemReadability = finishedReadability(progress, fields.outcome);
  fields.metadataCoverage = index_.metadataCoverage();
  fillBoundaryCounts(fields, progress, fullRescanObservedFilesystemBoundaryCoverage_,
                     fullRescanFilesystemBoundaryObservations_);
  fields.unreadableReport.reset();
  if (progress && progress->expectedSystemUnreadableCount && progress->unreadableCount >= 0) {
    fields.unreadableReport = ScanUnreadableReport::make(fullRescanUnreadableObservations_, progress->unreadableCount,
                                                         *progress->expectedSystemUnreadableCount);
  }
  scanCoverage_.emplace(std::move(fields));
}

void VolumeActor::refreshCoverageForPublication() {
  if (!scanCoverage_) {
    return;
  }
  const ScanCoverageSnapshot& current = *scanCoverage_;
  ScanCoverageSnapshot::Fields fields{
      current.source(),
      current.outcome(),
      current.bestKnownProgress(),
      current.failureCode(),
      current.failureReason(),
      current.completedAt(),
      lastPublishedVersion_,
      current.exclusionDescriptors(),
      std::max<std::int64_t>(0, current.undescribedExclusionRuleCount()),
      current.accessScope(),
      current.filesystemReadability(),
      scanBuilder_ ? scanBuilder_->metadataStore().coverage() : index_.metadataCoverage(),
      current.filesystemBoundaryCoverage(),
      current.unreadableReport(),
      current.accessPreflightReport(),
      current.filesystemBoundaryReport(),
  };
  scanCoverage_.emplace(std::move(fields));
}

void VolumeActor::replaceCoveragePreflightReport() {
  if (scanCoverage_) {
    scanCoverage_ = scanCoverage_->replacingAccessPreflightReport(accessPreflightReport_);
  }
}

}  // namespace quorrel
