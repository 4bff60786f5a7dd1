#include "core/coverage/CompletenessBinding.h"

#include "core/coverage/CompletenessAssessmentError.h"
#include "platform/json/JsonReader.h"

namespace quorrel {

std::expected<void, CompletenessAssessmentError> CompletenessBinding::validateMatches(
    const CompletenessBinding& expected) const {
  if (*this == expected) {
    return {};
  }
  return std::unexpected(CompletenessAssessmentError{CompletenessAssessmentError::BindingMismatch{expected, *this}});
}

nlohmann::ordered_json CompletenessBinding::toJson() const {
  nlohmann::ordered_json json;
  json["rootIdentity"] = rootIdentity.toJson();
  json["scope"] = rawValue(scope);
  json["scanGeneration"] = scanGeneration;
  json["publishedVersion"] = publishedVersion;
  return json;
}

std::expected<CompletenessBinding, JsonDecodeError> CompletenessBinding::fromJson(const nlohmann::json& json) {
  auto object = JsonObjectReader::of(json);
  if (!object) {
    return std::unexpected(object.error());
  }
  auto rootIdentity = object->required("rootIdentity", CompletenessRootIdentity::fromJson);
  if (!rootIdentity) {
    return std::unexpected(rootIdentity.error());
  }
  auto scope = object->required("scope", decodeJsonRawValue<CompletenessScope>);
  if (!scope) {
    return std::unexpected(scope.error());
  }
  auto scanGeneration = object->required("scanGeneration", decodeJsonUInt64);
  if (!scanGeneration) {
    return std::unexpected(scanGeneration.error());
  }
  auto publishedVersion = object->required("publishedVersion", decodeJsonUInt64);
  if (!publishedVersion) {
    return std::unexpected(publishedVersion.error());
  }
  return CompletenessBinding{std::move(*rootIdentity), *scope, *scanGeneration, *publishedVersion};
}

}  // namespace quorrel
