#pragma once

#include <cstdint>
#include <expected>

#include <nlohmann/json.hpp>

#include "platform/json/JsonDecodeError.h"

namespace quorrel {

// How full a scan's event buffer ran.
struct ScanEventBufferMetrics {
  std::int64_t capacity = 0;
  std::int64_t currentDepth = 0;  // events queued at the last update
  std::int64_t peakDepth = 0;
  std::int64_t currentWaitingProducerCount = 0;  // producers waiting for room at the last update
  std::int64_t peakWaitingProducerCount = 0;
  std::uint64_t backpressureCount = 0;  // how many times a producer was made to wait

  // An object whose keys are the field names.
  nlohmann::json toJson() const;
  // All six keys are required.
  static std::expected<ScanEventBufferMetrics, JsonDecodeError> fromJson(const nlohmann::json& json);

  friend bool operator==(const ScanEventBufferMetrics&, const ScanEventBufferMetrics&) = default;
};

}  // namespace quorrel
