/*
 * Converts one boundary observation to and from JSON.
 */
#include "core/coverage/ScanFilesystemBoundaryObservation.h"

#include "platform/json/FileNameJson.h"
#include "platform/json/JsonRecordReader.h"

namespace quorrel {

nlohmann::ordered_json ScanFilesystemBoundaryObservation::toJson() const {
  nlohmann::ordered_json json;
  // The path goes through the file-name helper, not a plain string assignment, and fromJson reads
  // it with the matching fileName call; the two have to change together.
  writeFileName(json, "path", path);
  json["reason"] = rawValue(reason);
  return json;
}

std::expected<ScanFilesystemBoundaryObservation, JsonDecodeError> ScanFilesystemBoundaryObservation::fromJson(
    const nlohmann::json& json) {
  JsonRecordReader fields(json);
  ScanFilesystemBoundaryObservation observation{fields.fileName("path"),
                                                fields.required<ScanCoverageBoundaryReason>("reason")};
  // Covers both reads above, so a half-decoded observation is not returned.
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return observation;
}

}  // namespace quorrel
