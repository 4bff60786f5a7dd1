#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/coverage/ScanAccessPreflightReport.h"
#include "core/coverage/ScanAccessScope.h"
#include "core/coverage/ScanCoverageSnapshot.h"
#include "core/coverage/ScanFilesystemBoundaryObservation.h"
#include "core/coverage/records/FilesystemMetadataCapturePolicy.h"
#include "core/coverage/records/FilesystemMetadataCoverage.h"
#include "core/scanner/ExclusionRules.h"
#include "core/scanner/ScanCompletion.h"
#include "core/scanner/ScanRecord.h"
#include "core/coverage/records/ScanFilesystemBoundaryCoverage.h"
#include "core/coverage/records/ScanProgress.h"
#include "core/scanner/ScanUnreadableUpdate.h"

namespace quorrel {

// What a volume knows of how completely its tree covers the root: the coverage snapshot the
// status reports, the access check's report, and the boundaries and unreadable items that the
// initial scan and a full recovery met on their way. Kept apart from the scans so that each
// of them only reports what it met and the rules for the snapshot live in one place.
//
// Confined to the volume actor's queue. Each call that makes a snapshot is given the version
// published now and, where the tree's own figures are wanted, its metadata coverage.
class VolumeCoverageCollector {
 public:
  VolumeCoverageCollector(ScanAccessScope accessScope, FilesystemMetadataCapturePolicy capturePolicy);

  const std::optional<ScanCoverageSnapshot>& current() const noexcept { return current_; }
  const ScanAccessPreflightReport& accessPreflightReport() const noexcept { return accessPreflightReport_; }

  // A scan starts with these rules: an empty access report and nothing read yet.
  void reset(std::uint64_t publishedVersion, const ExclusionRules& exclusions);
  void replaceAccessPreflightReport(ScanAccessPreflightReport report);

  // The initial scan's tree was set up: what an earlier scan met is forgotten.
  void beginInitialScan();
  void recordInitialScanRecords(const std::vector<ScanRecord>& records);
  void recordInitialScanUnreadable(const ScanUnreadableUpdate& update);
  void updateInitialScan(const ScanProgress& progress, std::uint64_t publishedVersion);
  // `treeMetadata` stands in when no snapshot holds metadata figures yet.
  void finishInitialScan(const ScanCompletion& completion, const std::optional<ScanProgress>& progress,
                         bool mutationRecoveryPending, const FilesystemMetadataCoverage& treeMetadata,
                         std::uint64_t publishedVersion);
  // `runningProgress`: the scan's latest progress, used when no snapshot holds one.
  void abortInitialScan(const std::optional<std::string>& reason, const std::optional<ScanProgress>& runningProgress,
                        const FilesystemMetadataCoverage& treeMetadata, std::uint64_t publishedVersion);

  // A full recovery starts or was cancelled: what an earlier one met is forgotten.
  void forgetFullRecovery();
  void recordFullRecoveryRecords(const std::vector<ScanRecord>& records);
  void recordFullRecoveryUnreadable(const ScanUnreadableUpdate& update);
  void finishFullRecovery(const std::optional<ScanProgress>& progress, const FilesystemMetadataCoverage& treeMetadata,
                          std::uint64_t publishedVersion);

  // A rescan of the subtree at `path` replaced what the tree held there: the unreadable items
  // listed at or below it give way to those the rescan met (`met`, `metCount` in all, of them
  // `metExpected` at system-restricted places), and the counts, readability and outcome follow.
  // Items counted but never listed cannot be placed and stay counted.
  void replaceSubtreeUnreadable(const std::string& path, const std::vector<ScanUnreadableObservation>& met,
                                std::int64_t metCount, std::int64_t metExpected);

  // The snapshot now describes the version just published, with the tree's metadata figures.
  void refreshForPublication(const FilesystemMetadataCoverage& treeMetadata, std::uint64_t publishedVersion);

  // At most this many boundary observations are kept per scan; all are counted.
  static constexpr std::size_t maximumBoundaryObservations = 500;

 private:
  // What one scan met on its way.
  struct Observed {
    std::vector<ScanUnreadableObservation> unreadable;
    std::optional<ScanUnreadableUpdate> latestUnreadableUpdate;
    std::vector<ScanFilesystemBoundaryObservation> boundaries;
    ScanFilesystemBoundaryCoverage boundaryCounts{};

    void recordRecords(const std::vector<ScanRecord>& records);
    void recordUnreadable(const ScanUnreadableUpdate& update);
  };
  enum class UnreadableFallback { none, current };

  ScanCoverageSnapshot::Fields commonFields(std::uint64_t publishedVersion) const;
  static void fillBoundaryCounts(ScanCoverageSnapshot::Fields& fields, const std::optional<ScanProgress>& progress,
                                 const Observed& observed);
  std::optional<ScanUnreadableReport> initialUnreadableReport(const std::optional<ScanProgress>& progress,
                                                              UnreadableFallback fallback) const;
  FilesystemMetadataCoverage metadataOrTree(const FilesystemMetadataCoverage& treeMetadata) const;

  std::vector<ScanExclusionDescriptor> exclusionDescriptors_;
  std::int64_t undescribedExclusionRuleCount_ = 0;
  ScanAccessScope accessScope_;
  FilesystemMetadataCapturePolicy capturePolicy_;

  ScanAccessPreflightReport accessPreflightReport_;
  Observed initialScan_;
  Observed fullRecovery_;
  std::optional<ScanCoverageSnapshot> current_;
};

}  // namespace quorrel
