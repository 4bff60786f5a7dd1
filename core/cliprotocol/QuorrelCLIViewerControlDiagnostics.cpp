/*
 * Carries the record of one viewer control action to JSON and back, with the state before it and
 * the state after it side by side. Actor identifiers travel as text, the outcome as its raw name.
 * The state before is required except for its presentation revision; of the state after, just the
 * viewer's presence is, so a reader must expect the other values to be missing.
 */
#include "core/cliprotocol/QuorrelCLIViewerControlDiagnostics.h"

#include "platform/json/JsonRecordReader.h"
#include "platform/json/JsonWriter.h"

namespace quorrel {

nlohmann::json QuorrelCLIViewerControlDiagnostics::toJson() const {
  nlohmann::json json;
  json["action"] = action;
  setIfPresent(json, "requestedKind", requestedKind);
  json["outcome"] = rawValue(outcome);
  setIfPresent(json, "message", message);
  json["beforeActorInstanceID"] = beforeActorInstanceID.text();
  // Written by hand because the identifier has to be turned into text first; without one the key
  // is left out.
  if (afterActorInstanceID) {
    json["afterActorInstanceID"] = afterActorInstanceID->text();
  }
  json["beforeScanGeneration"] = beforeScanGeneration;
  // An absent generation is not the same as generation 0: the first has no key, the second is
  // written as a number.
  setIfPresent(json, "afterScanGeneration", afterScanGeneration);
  json["beforeViewerPresent"] = beforeViewerPresent;
  json["afterViewerPresent"] = afterViewerPresent;
  setIfPresent(json, "beforePresentationRevision", beforePresentationRevision);
  setIfPresent(json, "afterPresentationRevision", afterPresentationRevision);
  return json;
}

JsonResult<QuorrelCLIViewerControlDiagnostics> QuorrelCLIViewerControlDiagnostics::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  QuorrelCLIViewerControlDiagnostics control{
      .action = fields.required<std::string>("action"),
      .requestedKind = fields.optional<std::string>("requestedKind"),
      .outcome = fields.required<QuorrelCLIViewerPublicationState>("outcome"),
      .message = fields.optional<std::string>("message"),
      .beforeActorInstanceID = fields.required<Uuid>("beforeActorInstanceID"),
      .afterActorInstanceID = fields.optional<Uuid>("afterActorInstanceID"),
      .beforeScanGeneration = fields.required<std::uint64_t>("beforeScanGeneration"),
      .afterScanGeneration = fields.optional<std::uint64_t>("afterScanGeneration"),
      .beforeViewerPresent = fields.required<bool>("beforeViewerPresent"),
      .afterViewerPresent = fields.required<bool>("afterViewerPresent"),
      .beforePresentationRevision = fields.optional<std::uint64_t>("beforePresentationRevision"),
      .afterPresentationRevision = fields.optional<std::uint64_t>("afterPresentationRevision"),
  };
  // Checked before the record is handed out, so a caller never receives one with a required field
  // missing.
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return control;
}

}  // namespace quorrel
