#pragma once

#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/coverage/storage/StorageAccountingScanCoverageFacts.h"
#include "platform/json/JsonDecodeError.h"

namespace quorrel {

// What a storage accounting of one volume starts from: the capacities the volume reports, the
// allocation the scan indexed, and the scan's coverage facts. Any figure may be missing; none is
// trusted until the calculator has checked it.
struct StorageAccountingInput {
  std::optional<std::int64_t> totalCapacityBytes;
  std::optional<std::int64_t> basicAvailableCapacityBytes;      // free for ordinary use
  std::optional<std::int64_t> importantUsageAvailableCapacityBytes;  // includes what the system can purge
  std::optional<std::int64_t> opportunisticUsageAvailableCapacityBytes;
  std::optional<std::int64_t> indexedAllocatedBytes;  // the sum of allocated bytes the scan indexed
  StorageAccountingScanCoverageFacts scanCoverage;

  // The five figures when present, then "scanCoverage".
  nlohmann::ordered_json toJson() const;
  static std::expected<StorageAccountingInput, JsonDecodeError> fromJson(const nlohmann::json& json);

  friend bool operator==(const StorageAccountingInput&, const StorageAccountingInput&) = default;
};

}  // namespace quorrel
