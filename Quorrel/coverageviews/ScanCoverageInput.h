#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/coverage/ScanAccessScope.h"
#include "core/coverage/ScanCoverageOutcome.h"
#include "core/coverage/ScanCoverageSnapshot.h"
#include "core/coverage/ScanCoverageSource.h"
#include "core/coverage/ScanFilesystemBoundaryReport.h"
#include "core/coverage/ScanUnreadableReport.h"
#include "core/coverage/records/FilesystemMetadataCoverage.h"
#include "core/coverage/records/ScanExclusionDescriptor.h"
#include "core/coverage/records/ScanFilesystemBoundaryCoverage.h"
#include "core/coverage/records/ScanProgress.h"

namespace quorrel {

// The exclusion evidence of one scan.
struct ScanCoverageExclusionInput {
  std::int64_t configuredRuleCount = 0;
  std::optional<std::int64_t> observedMatchCount;  // absent: matches were not observed
  bool prunedDescendantsWithoutEnumeration = false;
  std::vector<ScanExclusionDescriptor> descriptors;  // the rules that have a display form
  std::int64_t undescribedRuleCount = 0;

  friend bool operator==(const ScanCoverageExclusionInput&, const ScanCoverageExclusionInput&) = default;
};

// The coverage evidence of one scan, flattened for the coverage report.
struct ScanCoverageInput {
  enum class Lifecycle { scanning, complete, aborted };
  enum class Tier { live, snapshot };

  std::string scannedRoot;
  std::string authorizedRoot;
  Lifecycle lifecycle = Lifecycle::scanning;
  Tier tier = Tier::live;
  ScanCoverageSource source = ScanCoverageSource::initial;
  ScanCoverageOutcome outcome = ScanCoverageOutcome::inProgress;  // carried, not read
  ScanAccessScope accessScope = ScanAccessScope::unknown;
  std::int64_t observedUnreadableCount = 0;
  std::optional<ScanUnreadableReport> unreadableReport;
  ScanCoverageExclusionInput exclusions;
  std::optional<FilesystemMetadataCoverage> metadataCoverage;
  std::optional<ScanProgress> bestKnownProgress;
  ScanFilesystemBoundaryCoverage filesystemBoundaryCoverage;
  std::optional<ScanFilesystemBoundaryReport> filesystemBoundaryReport;
  std::optional<std::string> failureCode;
  std::optional<std::string> failureReason;

  // Both roots are `rootPath`; a partial outcome counts as aborted only with a failure code;
  // negative counters become 0.
  static ScanCoverageInput make(const ScanCoverageSnapshot& snapshot, const std::string& rootPath, bool isSnapshotTier);

  friend bool operator==(const ScanCoverageInput&, const ScanCoverageInput&) = default;
};

}  // namespace quorrel
