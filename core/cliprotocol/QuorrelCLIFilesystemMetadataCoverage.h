#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/coverage/records/FilesystemMetadataCoverage.h"
#include "platform/json/JsonReader.h"

namespace quorrel {

// The metadata coverage of a scan as the command-line tool reads it, its capture policy flattened
// into a name and, for a bounded policy, the item budget.
struct QuorrelCLIFilesystemMetadataCoverage {
  std::string policy;  // "bounded", "disabled" or "unbounded"; read back as any text
  std::optional<std::int64_t> maximumItems;  // only for "bounded"
  std::int64_t observationCount = 0;
  std::int64_t capturedAssociationCount = 0;
  std::int64_t unavailableObservationCount = 0;
  std::int64_t policyDisabledObservationCount = 0;
  std::int64_t budgetExceededObservationCount = 0;
  bool isTruncatedByBudget = false;

  static QuorrelCLIFilesystemMetadataCoverage from(const FilesystemMetadataCoverage& coverage);

  nlohmann::json toJson() const;
  static JsonResult<QuorrelCLIFilesystemMetadataCoverage> fromJson(const nlohmann::json& json);

  friend bool operator==(const QuorrelCLIFilesystemMetadataCoverage&,
                         const QuorrelCLIFilesystemMetadataCoverage&) = default;
};

}  // namespace quorrel
