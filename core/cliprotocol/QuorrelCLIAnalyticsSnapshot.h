/*
 * Describes the analytics state that is sent as one JSON object: whether it is enabled, how it is
 * configured, and the count and size of waiting and recently sent events.
 */
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/format/RawValueEnum.h"
#include "platform/json/JsonReader.h"

namespace quorrel {

enum class QuorrelCLIAnalyticsConfigurationState { configured, notConfigured, invalid };

template <>
struct RawValueNames<QuorrelCLIAnalyticsConfigurationState> {
  // Listed in the order of the enumerators, so notConfigured, with the value 1, has its name at
  // index 1. The names are the JSON text, so renaming one changes what the other side has to read.
  static constexpr std::array<std::string_view, 3> names{"configured", "notConfigured", "invalid"};
};

enum class QuorrelCLIAnalyticsEnvironment { unconfigured, development, testflight, test, production };

template <>
struct RawValueNames<QuorrelCLIAnalyticsEnvironment> {
  // The same order rule holds here: production has the value 4 and the name at index 4.
  static constexpr std::array<std::string_view, 5> names{"unconfigured", "development", "testflight", "test",
                                                         "production"};
};

// The app's analytics state in counts and totals; no spooled event is carried.
struct QuorrelCLIAnalyticsSnapshot {
  bool enabled = false;
  QuorrelCLIAnalyticsConfigurationState configurationState = QuorrelCLIAnalyticsConfigurationState::notConfigured;
  // Empty means that no environment was given, which is not the same as the value unconfigured.
  std::optional<QuorrelCLIAnalyticsEnvironment> environment;
  std::int64_t pendingCount = 0;
  std::int64_t pendingBytes = 0;
  std::int64_t recentlySentCount = 0;
  std::int64_t recentlySentBytes = 0;
  std::optional<std::string> oldestPendingTimestamp;  // ISO 8601 in UTC with milliseconds
  std::optional<std::string> lastAcceptedTimestamp;
  std::optional<std::string> destinationHostname;

  nlohmann::json toJson() const;
  static JsonResult<QuorrelCLIAnalyticsSnapshot> fromJson(const nlohmann::json& json);

  friend bool operator==(const QuorrelCLIAnalyticsSnapshot&, const QuorrelCLIAnalyticsSnapshot&) = default;
};

}  // namespace quorrel
