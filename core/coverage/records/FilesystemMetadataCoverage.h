#pragma once

#include <cstdint>
#include <expected>

#include <nlohmann/json.hpp>

#include "platform/json/JsonDecodeError.h"
#include "core/coverage/records/FilesystemMetadataCapturePolicy.h"

namespace quorrel {

// How much optional metadata a tree holds against what its scans observed; the evidence from
// which the completeness of metadata-based figures is judged.
struct FilesystemMetadataCoverage {
  FilesystemMetadataCapturePolicy policy;
  std::int64_t observationCount = 0;
  std::int64_t capturedAssociationCount = 0;  // nodes bound to a record
  std::int64_t unavailableObservationCount = 0;
  std::int64_t policyDisabledObservationCount = 0;
  std::int64_t budgetExceededObservationCount = 0;

  bool isTruncatedByBudget() const noexcept { return budgetExceededObservationCount > 0; }

  // The six fields under their own names.
  nlohmann::json toJson() const;
  static std::expected<FilesystemMetadataCoverage, JsonDecodeError> fromJson(const nlohmann::json& json);

  friend bool operator==(const FilesystemMetadataCoverage&, const FilesystemMetadataCoverage&) = default;
};

}  // namespace quorrel
