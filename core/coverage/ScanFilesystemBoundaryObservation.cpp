#include "core/coverage/ScanFilesystemBoundaryObservation.h"

#include "core/coverage/CoverageJsonReader.h"

namespace quorrel {

nlohmann::ordered_json ScanFilesystemBoundaryObservation::toJson() const {
  nlohmann::ordered_json json;
  json["path"] = path;
  json["reason"] = rawValue(reason);
  return json;
}

std::expected<ScanFilesystemBoundaryObservation, CoverageJsonError> ScanFilesystemBoundaryObservation::fromJson(
    const nlohmann::json& json) {
  auto object = CoverageJsonObject::of(json);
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
