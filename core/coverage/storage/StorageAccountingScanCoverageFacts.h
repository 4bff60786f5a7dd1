#pragma once

#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/coverage/ScanCoverageOutcome.h"
#include "core/coverage/ScanCoverageSnapshot.h"
#include "core/coverage/storage/StorageAccountingScanScope.h"
#include "platform/json/JsonDecodeError.h"

namespace quorrel {

// What a storage accounting needs to know about the scan behind it: its scope and, from its
// coverage snapshot, how it ended and what it skipped. Counts are kept as the snapshot gives them;
// the accounting itself judges absent and negative ones.
struct StorageAccountingScanCoverageFacts {
  StorageAccountingScanScope scope = StorageAccountingScanScope::unknown;
  std::optional<ScanCoverageOutcome> outcome;  // absent: no coverage snapshot was available
  std::optional<std::int64_t> excludedItemCount;
  std::optional<std::int64_t> unreadableItemCount;
  std::optional<std::int64_t> undescribedExclusionRuleCount;
  std::optional<std::int64_t> mountBoundaryCount;
  std::optional<std::int64_t> identityUnavailableBoundaryCount;

  // The facts of a scan of `scope` (the caller knows whether it scanned a whole volume). Without a
  // snapshot (null) the outcome and every count are absent; a snapshot without progress leaves the
  // excluded and unreadable counts absent.
  static StorageAccountingScanCoverageFacts make(StorageAccountingScanScope scope,
                                                 const ScanCoverageSnapshot* snapshot);

  // {"scope"} and the other keys when present; decoding accepts missing optional keys.
  nlohmann::ordered_json toJson() const;
  static std::expected<StorageAccountingScanCoverageFacts, JsonDecodeError> fromJson(const nlohmann::json& json);

  friend bool operator==(const StorageAccountingScanCoverageFacts&,
                         const StorageAccountingScanCoverageFacts&) = default;
};

}  // namespace quorrel
