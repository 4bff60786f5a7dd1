/*
 * Maps one incident to and from a JSON object. Writing emits the keys by hand in a fixed order,
 * while reading passes each field through one reader and returns either a whole incident or the
 * error. Key names and value forms must match on both sides, or a written record cannot be read
 * back.
 */
#include "Quorrel/crashloop/ScanCrashLoopIncident.h"

#include <nlohmann/json.hpp>

#include "Quorrel/crashloop/ScanCrashLoopJsonValues.h"
#include "platform/json/JsonRecordReader.h"

namespace quorrel {

// Keys in sorted order; absent values are left out.
void ScanCrashLoopIncident::write(JsonTextWriter& writer) const {
  writer.beginObject();
  writer.key("cohortID");
  writer.string(cohortID.text());
  writer.key("id");
  writer.string(id.text());
  if (lastObservedErrorMessage) {
    writer.key("lastObservedErrorMessage");
    writer.string(*lastObservedErrorMessage);
  }
  if (lastObservedPath) {
    writeScanCrashLoopFileName(writer, "lastObservedPath", *lastObservedPath);
  }
  writer.key("observedAt");
  writeScanCrashLoopDate(writer, observedAt);
  writer.key("phase");
  writer.string(rawValue(phase));
  writer.key("scanKind");
  writer.string(rawValue(scanKind));
  writer.key("scanStartedAt");
  writeScanCrashLoopDate(writer, scanStartedAt);
  writer.key("sessionID");
  writer.string(sessionID.text());
  writer.key("target");
  target.write(writer);
  writer.endObject();
}

JsonResult<ScanCrashLoopIncident> ScanCrashLoopIncident::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  ScanCrashLoopIncident incident;
  incident.cohortID = fields.required<Uuid>("cohortID");
  incident.id = fields.required<Uuid>("id");
  incident.lastObservedErrorMessage = fields.optional<std::string>("lastObservedErrorMessage");
  incident.lastObservedPath = fields.optionalFileName("lastObservedPath");
  // The default date only fills the field when the read gave no value; the check below then
  // returns the error, so it does not reach the caller.
  incident.observedAt = fields.requiredWith("observedAt", ScanCrashLoopDateDecoder{}).value_or(Timestamp{});
  incident.phase = fields.required<ScanCrashLoopScanPhase>("phase");
  incident.scanKind = fields.required<ScanCrashLoopScanKind>("scanKind");
  incident.scanStartedAt = fields.requiredWith("scanStartedAt", ScanCrashLoopDateDecoder{}).value_or(Timestamp{});
  incident.sessionID = fields.required<Uuid>("sessionID");
  auto target = fields.required<ScanCrashLoopTarget>("target");
  // One check after all the reads is enough, because nothing built so far leaves the function
  // before it; error() is dereferenced only when failed() holds.
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  incident.target = std::move(target);
  return incident;
}

}  // namespace quorrel
