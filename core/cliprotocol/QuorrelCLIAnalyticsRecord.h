#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/cliprotocol/QuorrelCLIAnalyticsRecordState.h"
#include "platform/json/JsonReader.h"

namespace quorrel {

// One spooled analytics event, pending or recently sent, with its JSON as text.
struct QuorrelCLIAnalyticsRecord {
  QuorrelCLIAnalyticsRecordState state = QuorrelCLIAnalyticsRecordState::pending;
  std::string eventName;  // or "unknown"
  std::string createdTimestamp;
  std::optional<std::string> acceptedTimestamp;
  std::int64_t byteSize = 0;
  std::int64_t retryCount = 0;
  std::string rawJSON;

  nlohmann::json toJson() const;
  static JsonResult<QuorrelCLIAnalyticsRecord> fromJson(const nlohmann::json& json);

  friend bool operator==(const QuorrelCLIAnalyticsRecord&, const QuorrelCLIAnalyticsRecord&) = default;
};

}  // namespace quorrel
