#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/coverage/ScanAccessScope.h"
#include "core/coverage/ScanCoverageOutcome.h"
#include "core/coverage/ScanCoverageSnapshot.h"
#include "core/coverage/ScanCoverageSource.h"
#include "core/coverage/ScanFilesystemReadability.h"
#include "core/coverage/records/FilesystemMetadataCoverage.h"
#include "platform/json/JsonReader.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// What a scan read and missed, as counts only: a scan's coverage without its paths, patterns,
// failure texts and reports. The three progress counts are present together or not at all.
struct RedactedCoverage {
  ScanCoverageSource source = ScanCoverageSource::initial;
  ScanCoverageOutcome outcome = ScanCoverageOutcome::inProgress;
  std::optional<std::int64_t> filesSeen;
  std::optional<std::int64_t> excludedCount;
  std::optional<std::int64_t> unreadableCount;
  std::int64_t mountBoundaryCount = 0;
  std::int64_t identityUnavailableBoundaryCount = 0;
  ScanAccessScope accessScope = ScanAccessScope::unknown;
  ScanFilesystemReadability filesystemReadability = ScanFilesystemReadability::unknown;
  FilesystemMetadataCoverage metadataCoverage;
  std::optional<Timestamp> completedAt;
  std::uint64_t publishedVersion = 0;

  // The counts of `coverage`, copied unchanged.
  static RedactedCoverage make(const ScanCoverageSnapshot& coverage);

  // The field names as keys, absent values left out; a missing or null optional key reads as
  // absent.
  nlohmann::json toJson() const;
  static JsonResult<RedactedCoverage> fromJson(const nlohmann::json& json);

  friend bool operator==(const RedactedCoverage&, const RedactedCoverage&) = default;
};

}  // namespace quorrel
