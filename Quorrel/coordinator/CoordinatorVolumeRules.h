#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Quorrel/access/VolumeInfo.h"
#include "Quorrel/analytics/AnalyticsEvent.h"
#include "Quorrel/coordinator/CLIVolumeActionRejection.h"
#include "core/volume/records/VolumeActorScanStatus.h"

namespace quorrel {

// Small pure decisions the coordinator takes about one volume or scan root, from values its
// caller already holds: how analytics classifies the source, what "scan.abort" answers when
// nothing is left to abort, and whether the root's scan may feed duplicate analysis.

// A folder is selectedFolder; a volume at "/" (trailing "/" aside) rootVolume; any other volume,
// internal disks included, externalVolume.
AnalyticsEvent::ScanTarget analyticsScanTarget(const VolumeInfo& volume);

// network for every volume that cannot be watched live, whatever its type; otherwise by the
// lower-cased type: apfs; hfs for "hfs", "hfs+" and "hfsplus"; other for the rest.
AnalyticsEvent::FileSystemFamily analyticsFileSystemFamily(const VolumeInfo& volume);

// The refusal of a "scan.abort" that found nothing to abort: scan_recovery_active while a recovery
// pass runs (its remediation names `volumeRootPath` as given), else scan_unavailable.
CLIVolumeActionRejection scanAbortRefusal(const VolumeActorScanStatus& status, std::string_view requestedRootPath,
                                          std::string_view volumeRootPath);

// Why a root's scan cannot feed duplicate analysis yet.
struct DuplicateAnalysisReadinessIssue {
  std::string code;
  std::string message;
  std::string remediation;

  friend bool operator==(const DuplicateAnalysisReadinessIssue&, const DuplicateAnalysisReadinessIssue&) = default;
};

// Nothing when the root is ready: no activity of any kind, not scanning, and the initial scan
// complete. Any activity or a running scan is duplicate_scan_active; otherwise an initial scan
// that is not complete is duplicate_scan_incomplete.
std::optional<DuplicateAnalysisReadinessIssue> duplicateAnalysisReadinessIssue(const VolumeActorScanStatus& scanStatus);

}  // namespace quorrel
