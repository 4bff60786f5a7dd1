#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/analytics/AnalyticsInspectionSnapshot.h"
#include "core/cliprotocol/QuorrelCLIAnalyticsRecord.h"
#include "core/cliprotocol/QuorrelCLIAnalyticsRecordState.h"
#include "core/cliprotocol/QuorrelCLIAnalyticsSnapshot.h"
#include "platform/time/Timestamp.h"

namespace quorrel::QuorrelCLIAnalyticsPayloads {

// How many spooled events "analytics.inspect" lists: without a limit, and the bounds of one.
inline constexpr std::int64_t defaultRecordLimit = 20;
inline constexpr std::int64_t smallestRecordLimit = 1;
inline constexpr std::int64_t largestRecordLimit = 100;

// A date as the analytics replies write it: UTC with exactly three decimals of seconds and "Z".
std::string timestamp(Timestamp date);

// The analytics state in counts and totals, as every analytics reply and the diagnostics export
// carry it.
QuorrelCLIAnalyticsSnapshot snapshot(const AnalyticsInspectionSnapshot& inspected);

// The first `limit` spooled events of `state` ("all": the pending ones, then the sent ones), each
// list in its own order. A malformed event is listed as "unknown" or with "{}" as its text.
std::vector<QuorrelCLIAnalyticsRecord> records(const AnalyticsInspectionSnapshot& inspected,
                                               QuorrelCLIAnalyticsRecordState state, std::int64_t limit);

// The event's "type" when it is a Quorrel event name of at most 128 characters, else "unknown".
std::string eventName(std::string_view canonicalJSON);

}  // namespace quorrel::QuorrelCLIAnalyticsPayloads
