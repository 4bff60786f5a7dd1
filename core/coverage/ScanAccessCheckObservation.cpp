#include "core/coverage/ScanAccessCheckObservation.h"

#include <algorithm>

#include "platform/json/JsonReader.h"
#include "platform/format/DateText.h"

namespace quorrel {

ScanAccessCheckObservation ScanAccessCheckObservation::make(Uuid id, std::string path, ScanAccessCheckKind kind,
                                                            ScanAccessCheckOutcome outcome, Timestamp startedAt,
                                                            Timestamp endedAt) {
  return {id, std::move(path), kind, outcome, startedAt, std::max(startedAt, endedAt)};
}

nlohmann::json ScanAccessCheckObservation::toJson() const {
  return nlohmann::json{
      {"id", id.text()},
      {"path", path},
      {"kind", rawValue(kind)},
      {"outcome", rawValue(outcome)},
      {"startedAt", formatDate(startedAt)},
      {"endedAt", formatDate(endedAt)},
  };
}

std::expected<ScanAccessCheckObservation, JsonDecodeError> ScanAccessCheckObservation::fromJson(
    const nlohmann::json& json) {
  auto object = JsonObjectReader::of(json);
  if (!object) {
    return std::unexpected(object.error());
  }
  auto id = object->required("id", decodeJsonUuid);
  if (!id) {
    return std::unexpected(id.error());
  }
  auto path = object->required("path", decodeJsonString);
  if (!path) {
    return std::unexpected(path.error());
  }
  auto kind = object->required("kind", decodeJsonRawValue<ScanAccessCheckKind>);
  if (!kind) {
    return std::unexpected(kind.error());
  }
  auto outcome = object->required("outcome", decodeJsonRawValue<ScanAccessCheckOutcome>);
  if (!outcome) {
    return std::unexpected(outcome.error());
  }
  auto startedAt = object->required("startedAt", decodeJsonDate);
  if (!startedAt) {
    return std::unexpected(startedAt.error());
  }
  auto endedAt = object->required("endedAt", decodeJsonDate);
  if (!endedAt) {
    return std::unexpected(endedAt.error());
  }
  return ScanAccessCheckObservation{*id, std::move(*path), *kind, *outcome, *startedAt, *endedAt};
}

}  // namespace quorrel
