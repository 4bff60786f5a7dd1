#pragma once

#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/json/JsonDecodeError.h"
#include "core/coverage/records/ScanUnreadableObservation.h"

namespace quorrel {

// The bounded list of a scan's unreadable items with the counts of all of them.
struct ScanUnreadableReport {
  static constexpr std::int64_t maximumObservationCount = 500;
  static constexpr std::int64_t maximumObservationsPerClassification = 250;

  std::vector<ScanUnreadableObservation> observations;  // first one per path, in the order given
  std::int64_t observedCount = 0;
  std::int64_t expectedSystemRestrictionCount = 0;  // between 0 and observedCount
  std::int64_t otherCount = 0;                      // observedCount - expectedSystemRestrictionCount
  std::int64_t omittedObservationCount = 0;         // counted but not listed

  // Lists the given observations in order, skipping a path seen before, any past 250 of one
  // classification and any past the observed count; a negative observed count is 0 (and lists
  // nothing), the expected count is clamped to 0...observed and the other count derived.
  static ScanUnreadableReport make(const std::vector<ScanUnreadableObservation>& observations,
                                   std::int64_t observedCount, std::int64_t expectedSystemRestrictionCount);

  // {"observations": [...], "observedCount", "expectedSystemRestrictionCount", "otherCount",
  // "omittedObservationCount"}; all five keys required, values kept as written.
  nlohmann::ordered_json toJson() const;
  static std::expected<ScanUnreadableReport, JsonDecodeError> fromJson(const nlohmann::json& json);

  friend bool operator==(const ScanUnreadableReport&, const ScanUnreadableReport&) = default;
};

}  // namespace quorrel
