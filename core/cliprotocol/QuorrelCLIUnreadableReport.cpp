/*
 * Picks a short, balanced sample of a scan's unreadable items and carries it to JSON and back.
 * from makes two passes over the report, one for each classification with half the limit, then a
 * third that fills the places left over. The scan's own counts are copied unchanged, so they
 * describe the whole scan and not the sample.
 */
#include "core/cliprotocol/QuorrelCLIUnreadableReport.h"

#include <algorithm>
#include <unordered_set>

#include "platform/json/JsonRecordReader.h"

namespace quorrel {
namespace {

// The first `count` observations of `report` with the given classification, in order.
void appendFirstOfClassification(const ScanUnreadableReport& report, ScanUnreadableClassification classification,
                                 std::size_t count, std::vector<ScanUnreadableObservation>& chosen) {
  std::size_t taken = 0;
  for (const ScanUnreadableObservation& observation : report.observations) {
    // Tested before the observation is looked at, so a count of 0 adds nothing.
    if (taken == count) {
      return;
    }
    if (observation.classification == classification) {
      chosen.push_back(observation);
      ++taken;
    }
  }
}

}  // namespace

QuorrelCLIUnreadableReport QuorrelCLIUnreadableReport::from(const ScanUnreadableReport& report,
                                                             std::int64_t maximumObservations) {
  const auto limit = static_cast<std::size_t>(std::max<std::int64_t>(maximumObservations, 0));
  // Rounds down: a limit of 5 gives 2 places to each classification and leaves the fifth to the
  // fill below, and a limit of 1 leaves everything to the fill.
  const std::size_t half = limit / 2;
  std::vector<ScanUnreadableObservation> chosen;
  chosen.reserve(std::min(limit, report.observations.size()));
  appendFirstOfClassification(report, ScanUnreadableClassification::expectedSystemRestriction, half, chosen);
  appendFirstOfClassification(report, ScanUnreadableClassification::other, half, chosen);

  // Lets the fill pass over what the halves already took. With a limit of 100, 30 restrictions and
  // 400 others, the halves take 30 and 50, and the fill adds the next 20 others. The comparison is
  // by value, so an observation equal to a listed one is not added again.
  std::unordered_set<ScanUnreadableObservation> alreadyChosen(chosen.begin(), chosen.end());
  for (const ScanUnreadableObservation& observation : report.observations) {
    if (chosen.size() >= limit) {
      break;
    }
    if (alreadyChosen.insert(observation).second) {
      chosen.push_back(observation);
    }
  }

  // Counted before the return moves chosen away: the members are initialised in order, so by the
  // time the omitted count is worked out the vector has already been emptied into observations.
  // With 430 observed and 100 listed, 330 are omitted.
  const auto listed = static_cast<std::int64_t>(chosen.size());
  return {
      .observations = std::move(chosen),
      .observedCount = report.observedCount,
      .expectedSystemRestrictionCount = report.expectedSystemRestrictionCount,
      .otherCount = report.otherCount,
      .omittedObservationCount = std::max<std::int64_t>(report.observedCount - listed, 0),
  };
}

nlohmann::json QuorrelCLIUnreadableReport::toJson() const {
  nlohmann::json json;
  json["observations"] = nlohmann::json::array();
  for (const ScanUnreadableObservation& observation : observations) {
    json["observations"].push_back(nlohmann::json(observation.toJson()));
  }
  json["observedCount"] = observedCount;
  json["expectedSystemRestrictionCount"] = expectedSystemRestrictionCount;
  json["otherCount"] = otherCount;
  json["omittedObservationCount"] = omittedObservationCount;
  return json;
}

JsonResult<QuorrelCLIUnreadableReport> QuorrelCLIUnreadableReport::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  QuorrelCLIUnreadableReport report{
      .observations = fields.required<std::vector<ScanUnreadableObservation>>("observations"),
      .observedCount = fields.required<std::int64_t>("observedCount"),
      .expectedSystemRestrictionCount = fields.required<std::int64_t>("expectedSystemRestrictionCount"),
      .otherCount = fields.required<std::int64_t>("otherCount"),
      .omittedObservationCount = fields.required<std::int64_t>("omittedObservationCount"),
  };
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return report;
}

}  // namespace quorrel
