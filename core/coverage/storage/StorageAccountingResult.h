#pragma once

#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "core/coverage/storage/StorageAccountingCompleteness.h"
#include "core/coverage/storage/StorageAccountingConsistency.h"
#include "core/coverage/storage/StorageAccountingEvidence.h"
#include "core/coverage/storage/StorageAccountingProvenance.h"
#include "core/coverage/storage/StorageAccountingScanScope.h"
#include "platform/json/JsonDecodeError.h"

namespace quorrel {

// One volume's storage accounting: the figures that passed the checks (a missing or refused one is
// absent), the remainder no figure explains (only when they fit the total), the verdicts, and the
// evidence lines behind them in the order they were found.
struct StorageAccountingResult {
  StorageAccountingScanScope scanScope = StorageAccountingScanScope::unknown;
  std::optional<std::int64_t> totalCapacityBytes;
  std::optional<std::int64_t> indexedAllocatedBytes;
  std::optional<std::int64_t> basicFreeBytes;
  std::optional<std::int64_t> estimatedPurgeableBytes;  // important-usage minus basic available, never negative
  std::optional<std::int64_t> opportunisticAvailableBytes;
  std::optional<std::int64_t> systemSharedOrUnexplainedBytes;  // snapshots, clones, bookkeeping, skipped items
  StorageAccountingConsistency consistency = StorageAccountingConsistency::indeterminate;
  StorageAccountingCompleteness completeness = StorageAccountingCompleteness::unavailable;
  StorageAccountingProvenance provenance;
  std::vector<StorageAccountingEvidence> evidence;

  // A whole-volume scan whose figures fit the total: the dashboard can draw its capacity bar.
  bool hasConsistentWholeVolumeRemainder() const noexcept;
  // Consistent, complete, and with a remainder.
  bool isCompleteAndConsistent() const noexcept;

  // "scanScope", the six figures when present, "consistency", "completeness", "provenance",
  // "evidence". Decoding takes every value as it stands; nothing is recomputed or re-checked.
  nlohmann::ordered_json toJson() const;
  static std::expected<StorageAccountingResult, JsonDecodeError> fromJson(const nlohmann::json& json);

  friend bool operator==(const StorageAccountingResult&, const StorageAccountingResult&) = default;
};

}  // namespace quorrel
