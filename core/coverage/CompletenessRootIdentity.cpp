#include "core/coverage/CompletenessRootIdentity.h"

#include "core/coverage/CompletenessAssessmentError.h"
#include "platform/json/JsonReader.h"

namespace quorrel {

std::expected<CompletenessRootIdentity, CompletenessAssessmentError> CompletenessRootIdentity::make(
    std::string_view text) {
  if (text.empty()) {
    return std::unexpected(CompletenessAssessmentError{CompletenessAssessmentError::EmptyRootIdentity{}});
  }
  if (text.find('/') != std::string_view::npos || text.find('\\') != std::string_view::npos ||
      text.starts_with("path:")) {
    return std::unexpected(CompletenessAssessmentError{CompletenessAssessmentError::UnsafeRootIdentity{}});
  }
  return CompletenessRootIdentity(std::string(text));
}

nlohmann::ordered_json CompletenessRootIdentity::toJson() const { return {{"opaqueValue", opaqueValue_}}; }

std::expected<CompletenessRootIdentity, JsonDecodeError> CompletenessRootIdentity::fromJson(
    const nlohmann::json& json) {
  auto object = JsonObjectReader::of(json);
  if (!object) {
    return std::unexpected(object.error());
  }
  auto text = object->required("opaqueValue", decodeJsonString);
  if (!text) {
    return std::unexpected(text.error());
  }
  auto identity = CompletenessRootIdentity::make(*text);
  if (!identity) {
    return std::unexpected(completenessRuleViolation(identity.error()).inside("opaqueValue"));
  }
  return std::move(*identity);
}

}  // namespace quorrel
