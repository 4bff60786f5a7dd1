/*
 * Carries the update status to JSON and back. Enumerations travel as the names listed in the
 * header's RawValueNames tables, not as numbers, so renaming an entry there changes what is
 * written and what can be read. toJson and fromJson use the same keys and must change together.
 */
#include "core/cliprotocol/QuorrelCLIUpdateStatus.h"

#include "platform/json/JsonRecordReader.h"
#include "platform/json/JsonWriter.h"

namespace quorrel {

nlohmann::json QuorrelCLIUpdateStatus::toJson() const {
  nlohmann::json json;
  json["visibility"] = rawValue(visibility);
  json["phase"] = rawValue(phase);
  setRawValueIfPresent(json, "channel", channel);
  json["canCheckNow"] = canCheckNow;
  json["summary"] = summary;
  setIfPresent(json, "detail", detail);
  json["currentVersion"] = currentVersion;
  json["currentBuild"] = currentBuild;
  setIfPresent(json, "feedHostname", feedHostname);
  setRawValueIfPresent(json, "relaunchReadiness", relaunchReadiness);
  // An absent list leaves the key out, while an empty list is still a value of its own.
  setIfPresent(json, "blockingActivities", blockingActivities);
  return json;
}

JsonResult<QuorrelCLIUpdateStatus> QuorrelCLIUpdateStatus::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  QuorrelCLIUpdateStatus status{
      .visibility = fields.required<QuorrelCLIUpdateVisibility>("visibility"),
      .phase = fields.required<QuorrelCLIUpdatePhase>("phase"),
      .channel = fields.optional<QuorrelCLIUpdateChannel>("channel"),
      .canCheckNow = fields.required<bool>("canCheckNow"),
      .summary = fields.required<std::string>("summary"),
      .detail = fields.optional<std::string>("detail"),
      .currentVersion = fields.required<std::string>("currentVersion"),
      .currentBuild = fields.required<std::string>("currentBuild"),
      .feedHostname = fields.optional<std::string>("feedHostname"),
      .relaunchReadiness = fields.optional<QuorrelCLIUpdateRelaunchReadiness>("relaunchReadiness"),
      .blockingActivities = fields.optional<std::vector<std::string>>("blockingActivities"),
  };
  // Asked once, after all the fields: an error in any of them means that no status is returned,
  // not a status with gaps.
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return status;
}

}  // namespace quorrel
