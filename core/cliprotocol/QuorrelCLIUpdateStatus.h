/*
 * Defines the update status record together with the enumerations it uses and the text name of
 * each of their values. The JSON methods write and read the enumerations through these names.
 */
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/format/RawValueEnum.h"
#include "platform/json/JsonReader.h"

namespace quorrel {

enum class QuorrelCLIUpdateVisibility { visible, omitted };

template <>
struct RawValueNames<QuorrelCLIUpdateVisibility> {
  // The table holds no enumerators, so position alone ties a name to its value: the names must
  // stand in the order of the enumeration.
  static constexpr std::array<std::string_view, 2> names{"visible", "omitted"};
};

enum class QuorrelCLIUpdatePhase { unavailable, idle, checking, staged };

template <>
struct RawValueNames<QuorrelCLIUpdatePhase> {
  // A new phase needs its name at the same place and a larger array size. With the size raised but
  // the name forgotten, the last entry would be an empty string and still compile.
  static constexpr std::array<std::string_view, 4> names{"unavailable", "idle", "checking", "staged"};
};

enum class QuorrelCLIUpdateChannel { production, beta, staging };

template <>
struct RawValueNames<QuorrelCLIUpdateChannel> {
  static constexpr std::array<std::string_view, 3> names{"production", "beta", "staging"};
};

enum class QuorrelCLIUpdateRelaunchReadiness { safeToRelaunch, waitingForProtectedWork };

template <>
struct RawValueNames<QuorrelCLIUpdateRelaunchReadiness> {
  static constexpr std::array<std::string_view, 2> names{"safeToRelaunch", "waitingForProtectedWork"};
};

// Where the app's software updates stand, as its update surface shows them.
struct QuorrelCLIUpdateStatus {
  // The defaults describe an app that offers no updates: omitted, unavailable and unable to check.
  QuorrelCLIUpdateVisibility visibility = QuorrelCLIUpdateVisibility::omitted;
  QuorrelCLIUpdatePhase phase = QuorrelCLIUpdatePhase::unavailable;
  std::optional<QuorrelCLIUpdateChannel> channel;
  bool canCheckNow = false;
  std::string summary;
  std::optional<std::string> detail;
  std::string currentVersion;
  std::string currentBuild;
  std::optional<std::string> feedHostname;
  std::optional<QuorrelCLIUpdateRelaunchReadiness> relaunchReadiness;
  std::optional<std::vector<std::string>> blockingActivities;  // with waitingForProtectedWork

  nlohmann::json toJson() const;
  static JsonResult<QuorrelCLIUpdateStatus> fromJson(const nlohmann::json& json);

  friend bool operator==(const QuorrelCLIUpdateStatus&, const QuorrelCLIUpdateStatus&) = default;
};

}  // namespace quorrel
