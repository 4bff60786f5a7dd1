#pragma once

#include <algorithm>
#include <ranges>
#include <string_view>
#include <vector>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Why the volume gave up applying live changes one by one and asked for a full recovery rescan.
// The raw values appear in logs, status reports and JSON.
enum class WatchRecoveryTrigger {
  watchEnabledReconciliation,    // the watch was turned on again; what changed meanwhile is unknown
  initialMutationFenceOverflow,  // changes seen during the initial scan overflowed their record
  sourceBufferOverflow,          // the event source's own buffer overflowed
  deliveryBufferOverflow,        // the buffer between source and volume overflowed
  legacyClientBufferOverflow,    // the system says our event client fell behind
  kernelDropped,                 // the system dropped events
  userDropped,                   // the event client dropped events
  eventIDsWrapped,               // event identifiers wrapped around
  recoveryReplayOverflow,        // changes buffered for replay after a running rescan overflowed
  targetedScopeOverflow,         // too many subtrees were waiting for targeted rescans
  targetedRecoveryFailed,        // a targeted subtree rescan failed
};

template <>
struct RawValueNames<WatchRecoveryTrigger> {
  static constexpr std::array<std::string_view, 11> names{
      "watch_enabled_reconciliation",   "initial_mutation_fence_memory_overflow",
      "fsevent_source_memory_overflow", "fsevent_delivery_memory_overflow",
      "fsevent_client_buffer_overflow", "fsevent_kernel_dropped",
      "fsevent_user_dropped",           "fsevent_ids_wrapped",
      "recovery_replay_overflow",       "targeted_scope_overflow",
      "targeted_recovery_failed",
  };
};

// A set of triggers as status reports list it: ascending by raw value, byte by byte.
template <std::ranges::input_range Triggers>
requires std::same_as<std::ranges::range_value_t<Triggers>, WatchRecoveryTrigger> std::vector<WatchRecoveryTrigger>
sortedByRawValue(const Triggers& triggers) {
  std::vector<WatchRecoveryTrigger> sorted(std::ranges::begin(triggers), std::ranges::end(triggers));
  std::ranges::sort(sorted, {}, [](WatchRecoveryTrigger trigger) { return rawValue(trigger); });
  return sorted;
}

}  // namespace quorrel
