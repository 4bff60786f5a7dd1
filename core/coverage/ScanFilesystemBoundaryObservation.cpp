#include "core/coverage/ScanFilesystemBoundaryObservation.h"

#include "platform/json/JsonReader.h"

namespace quorrel {

nlohmann::ordered_json ScanFilesystemBoundaryObservation::toJson() const {
  nlohmann::ordered_json json;
  json["path"] = path;
  json["reason"] = rawValue(reason);
  return json;
}

std::expected<ScanFilesystemBoundaryObservation, JsonDecodeError> ScanFilesystemBoundaryObservation::fromJson(
    const nlohmann::json& json) {
  auto object = JsonObjectReader::of(json);
  if (!object) {
    return std::unexpected(object.error());
  }
  auto path = object->required("path", decodeJsonString);
  if (!path) {
    return std::unexpected(path.error());
  }
  auto reason = object->required("reason", decodeJsonRawValue<ScanCoverageBoundaryReason>);
  if (!reason) {
    return std::unexpected(reason.error());
  }
  return ScanFilesystemBoundaryObservation{std::move(*path), *reason};
}

}  // namespace quorrel
