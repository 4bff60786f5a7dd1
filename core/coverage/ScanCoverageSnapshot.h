#pragma once

#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/JsonDecodeError.h"
#include "core/coverage/ScanAccessPreflightReport.h"
#include "core/coverage/ScanAccessScope.h"
#include "core/coverage/ScanCoverageOutcome.h"
#include "core/coverage/ScanCoverageSource.h"
#include "core/coverage/records/ScanExclusionDescriptor.h"
#include "core/coverage/ScanFilesystemBoundaryReport.h"
#include "core/coverage/ScanFilesystemReadability.h"
#include "core/coverage/ScanUnreadableReport.h"
#include "core/coverage/records/FilesystemMetadataCoverage.h"
#include "core/coverage/records/ScanFilesystemBoundaryCoverage.h"
#include "core/coverage/records/ScanProgress.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// What one scan of a root read and what it missed: how it ended, its best progress, why it fell
// short, the exclusions that applied, how the root was reached, how readable the tree was, the
// metadata captured, the boundaries and unreadable items met, the access check before it, and the
// index version it belongs to. An immutable value.
class ScanCoverageSnapshot {
 public:
  // Every field, in declaration order, at its default until set.
  struct Fields {
    ScanCoverageSource source = ScanCoverageSource::initial;
    ScanCoverageOutcome outcome = ScanCoverageOutcome::inProgress;
    std::optional<ScanProgress> bestKnownProgress;
    std::optional<std::string> failureCode;    // stable snake_case code of why the scan stopped short
    std::optional<std::string> failureReason;  // the sentence for people that goes with it
    std::optional<Timestamp> completedAt;
    std::uint64_t publishedVersion = 0;
    std::vector<ScanExclusionDescriptor> exclusionDescriptors;
    std::int64_t undescribedExclusionRuleCount = 0;  // a negative value is stored as 0
    ScanAccessScope accessScope = ScanAccessScope::unknown;
    ScanFilesystemReadability filesystemReadability = ScanFilesystemReadability::unknown;
    FilesystemMetadataCoverage metadataCoverage;
    // Absent: derived from the boundary report, else from the progress, else 0 and 0.
    std::optional<ScanFilesystemBoundaryCoverage> filesystemBoundaryCoverage;
    std::optional<ScanUnreadableReport> unreadableReport;
    ScanAccessPreflightReport accessPreflightReport;
    std::optional<ScanFilesystemBoundaryReport> filesystemBoundaryReport;
  };

  explicit ScanCoverageSnapshot(Fields fields);

  // A copy with another access-check report; everything else, the boundary coverage included,
  // is kept as it is.
  ScanCoverageSnapshot replacingAccessPreflightReport(ScanAccessPreflightReport report) const;

  ScanCoverageSource source() const noexcept { return source_; }
  ScanCoverageOutcome outcome() const noexcept { return outcome_; }
  const std::optional<ScanProgress>& bestKnownProgress() const noexcept { return bestKnownProgress_; }
  const std::optional<std::string>& failureCode() const noexcept { return failureCode_; }
  const std::optional<std::string>& failureReason() const noexcept { return failureReason_; }
  const std::optional<Timestamp>& completedAt() const noexcept { return completedAt_; }
  std::uint64_t publishedVersion() const noexcept { return publishedVersion_; }
  const std::vector<ScanExclusionDescriptor>& exclusionDescriptors() const noexcept { return exclusionDescriptors_; }
  std::int64_t undescribedExclusionRuleCount() const noexcept { return undescribedExclusionRuleCount_; }
  ScanAccessScope accessScope() const noexcept { return accessScope_; }
  ScanFilesystemReadability filesystemReadability() const noexcept { return filesystemReadability_; }
  const FilesystemMetadataCoverage& metadataCoverage() const noexcept { return metadataCoverage_; }
  const ScanFilesystemBoundaryCoverage& filesystemBoundaryCoverage() const noexcept {
    return filesystemBoundaryCoverage_;
  }
  const std::optional<ScanUnreadableReport>& unreadableReport() const noexcept { return unreadableReport_; }
  const ScanAccessPreflightReport& accessPreflightReport() const noexcept { return accessPreflightReport_; }
  const std::optional<ScanFilesystemBoundaryReport>& filesystemBoundaryReport() const noexcept {
    return filesystemBoundaryReport_;
  }

  // One object with the field names as keys, in declaration order; absent optional fields left
  // out. Decoding requires "source", "outcome" and "publishedVersion" and gives every other key
  // its default when missing or null.
  nlohmann::ordered_json toJson() const;
  static std::expected<ScanCoverageSnapshot, JsonDecodeError> fromJson(const nlohmann::json& json);

  friend bool operator==(const ScanCoverageSnapshot&, const ScanCoverageSnapshot&) = default;

 private:
  ScanCoverageSource source_;
  ScanCoverageOutcome outcome_;
  std::optional<ScanProgress> bestKnownProgress_;
  std::optional<std::string> failureCode_;
  std::optional<std::string> failureReason_;
  std::optional<Timestamp> completedAt_;
  std::uint64_t publishedVersion_;
  std::vector<ScanExclusionDescriptor> exclusionDescriptors_;
  std::int64_t undescribedExclusionRuleCount_;
  ScanAccessScope accessScope_;
  ScanFilesystemReadability filesystemReadability_;
  FilesystemMetadataCoverage metadataCoverage_;
  ScanFilesystemBoundaryCoverage filesystemBoundaryCoverage_;
  std::optional<ScanUnreadableReport> unreadableReport_;
  ScanAccessPreflightReport accessPreflightReport_;
  std::optional<ScanFilesystemBoundaryReport> filesystemBoundaryReport_;
};

}  // namespace quorrel
