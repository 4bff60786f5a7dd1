#pragma once

#include <expected>
#include <nlohmann/json.hpp>

#include "core/coverage/storage/StorageAccountingConsistency.h"
#include "core/coverage/storage/StorageEnumerationCoverage.h"
#include "core/coverage/storage/StoragePhysicalAttribution.h"
#include "core/coverage/storage/StorageReclaimEstimate.h"
#include "platform/json/JsonDecodeError.h"

namespace quorrel {

// Where a storage accounting's verdicts come from: how well the scan covered the volume, how far
// its allocation tells physical usage, whether the capacities fit, and what it says of reclaiming.
struct StorageAccountingProvenance {
  StorageEnumerationCoverage enumerationCoverage = StorageEnumerationCoverage::unavailable;
  StoragePhysicalAttribution physicalAttribution = StoragePhysicalAttribution::unavailable;
  StorageAccountingConsistency capacityConsistency = StorageAccountingConsistency::indeterminate;
  StorageReclaimEstimate reclaimEstimate = StorageReclaimEstimate::unknown;

  // All four keys, always.
  nlohmann::ordered_json toJson() const;
  static std::expected<StorageAccountingProvenance, JsonDecodeError> fromJson(const nlohmann::json& json);

  friend bool operator==(const StorageAccountingProvenance&, const StorageAccountingProvenance&) = default;
};

}  // namespace quorrel
