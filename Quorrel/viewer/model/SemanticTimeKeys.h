#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "Quorrel/preferences/SemanticColorMode.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// The time fields of a layout key. The reference time is raised to the next multiple of five
// minutes, so keys built within one bucket compare equal and a clock tick alone never relayouts.
// Modes that colour by no date give 0, so their keys ignore the clock entirely.

constexpr std::int64_t kSemanticReferenceBucketSeconds = 300;

constexpr std::int64_t semanticReferenceTimeBucket(SemanticColorMode mode, Timestamp now) {
  if (mode != SemanticColorMode::modifiedAge && mode != SemanticColorMode::recentWatchActivity) {
    return 0;
  }
  const std::int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  return (seconds + kSemanticReferenceBucketSeconds - 1) / kSemanticReferenceBucketSeconds *
         kSemanticReferenceBucketSeconds;
}

constexpr std::int64_t semanticBaselineTimeKey(SemanticColorMode mode, std::optional<Timestamp> horizon) {
  if (mode != SemanticColorMode::modifiedAge || !horizon) {
    return 0;
  }
  return std::chrono::duration_cast<std::chrono::seconds>(horizon->time_since_epoch()).count();
}

}  // namespace quorrel
