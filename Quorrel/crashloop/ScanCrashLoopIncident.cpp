#include "Quorrel/crashloop/ScanCrashLoopIncident.h"

#include <nlohmann/json.hpp>

#include "Quorrel/crashloop/ScanCrashLoopDate.h"
#include "platform/json/FileNameJson.h"
#include "platform/json/JsonRecordReader.h"

namespace quorrel {

nlohmann::json ScanCrashLoopIncident::toJson() const {
  nlohmann::json json = {{"cohortID", cohortID.text()},
                         {"id", id.text()},
                         {"observedAt", scanCrashLoopDateJson(observedAt)},
                         {"phase", rawValue(phase)},
                         {"scanKind", rawValue(scanKind)},
                         {"scanStartedAt", scanCrashLoopDateJson(scanStartedAt)},
                         {"sessionID", sessionID.text()},
                         {"target", target.toJson()}};
  if (lastObservedErrorMessage) {
    json["lastObservedErrorMessage"] = *lastObservedErrorMessage;
  }
  if (lastObservedPath) {
    writeFileName(json, "lastObservedPath", *lastObservedPath);
  }
  return json;
}

JsonResult<ScanCrashLoopIncident> ScanCrashLoopIncident::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  ScanCrashLoopIncident incident;
  incident.cohortID = fields.required<Uuid>("cohortID");
  incident.id = fields.required<Uuid>("id");
  incident.lastObservedErrorMessage = fields.optional<std::string>("lastObservedErrorMessage");
  incident.lastObservedPath = fields.optionalFileName("lastObservedPath");
  incident.observedAt = fields.requiredWith("observedAt", ScanCrashLoopDateDecoder{}).value_or(Timestamp{});
  incident.phase = fields.required<ScanCrashLoopScanPhase>("phase");
  incident.scanKind = fields.required<ScanCrashLoopScanKind>("scanKind");
  incident.scanStartedAt = fields.requiredWith("scanStartedAt", ScanCrashLoopDateDecoder{}).value_or(Timestamp{});
  incident.sessionID = fields.required<Uuid>("sessionID");
  auto target = fields.required<ScanCrashLoopTarget>("target");
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  incident.target = std::move(target);
  return incident;
}

}  // namespace quorrel
