#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/cliprotocol/QuorrelCLIFilesystemMetadataCoverage.h"
#include "core/cliprotocol/QuorrelCLIUnreadableReport.h"
#include "core/coverage/ScanAccessScope.h"
#include "core/coverage/ScanCoverageOutcome.h"
#include "core/coverage/ScanCoverageSnapshot.h"
#include "core/coverage/ScanCoverageSource.h"
#include "core/coverage/ScanFilesystemReadability.h"
#include "core/coverage/records/ScanExclusionDescriptor.h"
#include "core/coverage/records/ScanProgress.h"
#include "platform/json/JsonReader.h"

namespace quorrel {

// What a scan read and what it missed, bounded for the command-line tool: at most 100 exclusion
// descriptors and 100 unreadable observations whatever the scan met. The boundary and access-check
// reports of the scan are not carried.
struct QuorrelCLIScanCoverage {
  static constexpr std::int64_t maximumExclusionDescriptors = 100;
  static constexpr std::int64_t maximumUnreadableObservations = 100;

  ScanCoverageSource source = ScanCoverageSource::initial;
  ScanCoverageOutcome outcome = ScanCoverageOutcome::inProgress;
  std::optional<ScanProgress> bestKnownProgress;
  std::optional<std::string> failureCode;
  std::optional<std::string> failureReason;
  std::optional<double> completedAtUnixSeconds;
  std::uint64_t publishedVersion = 0;
  std::vector<ScanExclusionDescriptor> exclusionDescriptors;   // the snapshot's first ones, in order
  std::int64_t exclusionDescriptorTruncationCount = 0;        // how many were left out
  std::int64_t undescribedExclusionRuleCount = 0;
  ScanAccessScope accessScope = ScanAccessScope::unknown;
  ScanFilesystemReadability filesystemReadability = ScanFilesystemReadability::unknown;
  QuorrelCLIFilesystemMetadataCoverage metadataCoverage;
  std::optional<QuorrelCLIUnreadableReport> unreadableReport;

  // Keeps the first `exclusionDescriptorLimit` descriptors (none when negative); the unreadable
  // observations are always bounded by maximumUnreadableObservations.
  static QuorrelCLIScanCoverage from(const ScanCoverageSnapshot& snapshot,
                                     std::int64_t exclusionDescriptorLimit = maximumExclusionDescriptors);

  // Absent optional fields are left out, every other key is written and required.
  nlohmann::json toJson() const;
  static JsonResult<QuorrelCLIScanCoverage> fromJson(const nlohmann::json& json);

  friend bool operator==(const QuorrelCLIScanCoverage&, const QuorrelCLIScanCoverage&) = default;
};

}  // namespace quorrel
