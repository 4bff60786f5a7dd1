/*
 * Maps redraw timings and publication state to one JSON object and back. Four fields are needed in
 * every record: the recent durations, the sample count, the update interval and the pending flag.
 * The others are optional and appear as keys only when they hold a value, so a record without them
 * shrinks to those four keys. Reading mirrors this with required and optional calls on one reader.
 */
#include "core/cliprotocol/QuorrelCLIVisualizationDiagnostics.h"

#include "platform/json/JsonRecordReader.h"
#include "platform/json/JsonWriter.h"

namespace quorrel {

nlohmann::json QuorrelCLIVisualizationDiagnostics::toJson() const {
  nlohmann::json json;
  setIfPresent(json, "activeKind", activeKind);
  setIfPresent(json, "activeElapsedMilliseconds", activeElapsedMilliseconds);
  setIfPresent(json, "lastKind", lastKind);
  setIfPresent(json, "lastDurationMilliseconds", lastDurationMilliseconds);
  // Written even when there are no samples yet: an empty vector gives an empty array, and the
  // required read accepts that where a missing key would fail.
  json["recentDurationMilliseconds"] = recentDurationMilliseconds;
  json["requiredSampleCount"] = requiredSampleCount;
  json["effectiveUpdateIntervalMilliseconds"] = effectiveUpdateIntervalMilliseconds;
  json["heavyRefreshPending"] = heavyRefreshPending;
  // The nested estimate is a record of its own and not a plain value, hence the record helper. An
  // absent estimate adds no key.
  setRecordIfPresent(json, "presentation", presentation);
  setIfPresent(json, "selectedKind", selectedKind);
  setIfPresent(json, "publishedKind", publishedKind);
  setIfPresent(json, "publishedVersion", publishedVersion);
  // The state travels as its name from the RawValueNames table, not as a number, so inFlight
  // becomes "in_flight" and reordering the enum together with its names leaves the wire form
  // unchanged.
  setRawValueIfPresent(json, "publicationState", publicationState);
  setIfPresent(json, "publicationMessage", publicationMessage);
  // For this flag and the next, absent and false are different answers: false is written as a key,
  // absent is not.
  setIfPresent(json, "backgroundVisualizationWarmupPending", backgroundVisualizationWarmupPending);
  setIfPresent(json, "measurementQuiescent", measurementQuiescent);
  return json;
}

JsonResult<QuorrelCLIVisualizationDiagnostics> QuorrelCLIVisualizationDiagnostics::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  QuorrelCLIVisualizationDiagnostics diagnostics{
      .activeKind = fields.optional<std::string>("activeKind"),
      .activeElapsedMilliseconds = fields.optional<double>("activeElapsedMilliseconds"),
      .lastKind = fields.optional<std::string>("lastKind"),
      .lastDurationMilliseconds = fields.optional<double>("lastDurationMilliseconds"),
      .recentDurationMilliseconds = fields.required<std::vector<double>>("recentDurationMilliseconds"),
      .requiredSampleCount = fields.required<std::int64_t>("requiredSampleCount"),
      .effectiveUpdateIntervalMilliseconds = fields.required<double>("effectiveUpdateIntervalMilliseconds"),
      .heavyRefreshPending = fields.required<bool>("heavyRefreshPending"),
      .presentation = fields.optional<QuorrelCLIViewerPresentationDiagnostics>("presentation"),
      .selectedKind = fields.optional<std::string>("selectedKind"),
      .publishedKind = fields.optional<std::string>("publishedKind"),
      .publishedVersion = fields.optional<std::uint64_t>("publishedVersion"),
      .publicationState = fields.optional<QuorrelCLIViewerPublicationState>("publicationState"),
      .publicationMessage = fields.optional<std::string>("publicationMessage"),
      .backgroundVisualizationWarmupPending = fields.optional<bool>("backgroundVisualizationWarmupPending"),
      .measurementQuiescent = fields.optional<bool>("measurementQuiescent"),
  };
  // Optional keys that are missing leave their fields empty and do not count as failures; the four
  // required ones do.
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return diagnostics;
}

}  // namespace quorrel
