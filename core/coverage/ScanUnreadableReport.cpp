/*
 * Builds the capped list of unreadable items, split into expected system restrictions and all
 * others, and carries it to and from JSON. The counts are settled first, because the observed
 * count also limits how many entries the loop may list.
 */
#include "core/coverage/ScanUnreadableReport.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "platform/json/JsonRecordReader.h"

namespace quorrel {

ScanUnreadableReport ScanUnreadableReport::make(const std::vector<ScanUnreadableObservation>& observations,
                                                std::int64_t observedCount,
                                                std::int64_t expectedSystemRestrictionCount) {
  ScanUnreadableReport report;
  report.observedCount = std::max<std::int64_t>(observedCount, 0);
  // The observed count has to be non-negative before this line, since std::clamp needs an upper
  // bound no lower than its lower one. An observed count of 10 with 12 expected gives 10 expected
  // and 0 other.
  report.expectedSystemRestrictionCount =
      std::clamp<std::int64_t>(expectedSystemRestrictionCount, 0, report.observedCount);
  report.otherCount = report.observedCount - report.expectedSystemRestrictionCount;

  // Holds views into the caller's paths, which stay alive for the whole call. A path is recorded
  // before the cap is checked, so an item dropped by the cap still blocks later ones with the same
  // path.
  std::unordered_set<std::string_view> seenPaths;
  std::int64_t listedExpected = 0;
  std::int64_t listedOther = 0;
  for (const ScanUnreadableObservation& observation : observations) {
    if (static_cast<std::int64_t>(report.observations.size()) >= report.observedCount) {
      break;
    }
    if (!seenPaths.insert(observation.path).second) {
      continue;
    }
    std::int64_t& listed = observation.classification == ScanUnreadableClassification::expectedSystemRestriction
                               ? listedExpected
                               : listedOther;
    // Two counters capped at 250 each keep the list to 500 entries at most. If 600 items were
    // observed and given, all distinct expected restrictions, 250 are listed and 350 omitted.
    if (listed >= maximumObservationsPerClassification) {
      continue;
    }
    ++listed;
    report.observations.push_back(observation);
  }
  report.omittedObservationCount =
      std::max<std::int64_t>(report.observedCount - static_cast<std::int64_t>(report.observations.size()), 0);
  return report;
}

nlohmann::ordered_json ScanUnreadableReport::toJson() const {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const ScanUnreadableObservation& observation : observations) {
    list.push_back(observation.toJson());
  }
  nlohmann::ordered_json json;
  json["observations"] = std::move(list);
  json["observedCount"] = observedCount;
  json["expectedSystemRestrictionCount"] = expectedSystemRestrictionCount;
  json["otherCount"] = otherCount;
  json["omittedObservationCount"] = omittedObservationCount;
  return json;
}

std::expected<ScanUnreadableReport, JsonDecodeError> ScanUnreadableReport::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  // Aggregate initialisation matches these reads to members by position, so their order has to
  // follow the declaration.
  ScanUnreadableReport report{fields.required<std::vector<ScanUnreadableObservation>>("observations"),
                              fields.required<std::int64_t>("observedCount"),
                              fields.required<std::int64_t>("expectedSystemRestrictionCount"),
                              fields.required<std::int64_t>("otherCount"),
                              fields.required<std::int64_t>("omittedObservationCount")};
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return report;
}

}  // namespace quorrel
