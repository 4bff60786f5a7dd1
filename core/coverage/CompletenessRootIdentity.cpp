/*
 * Builds root identities from plain text or from JSON. Both routes go through make, so a decoded
 * identity has passed the same checks as a new one.
 */
#include "core/coverage/CompletenessRootIdentity.h"

#include "core/coverage/CompletenessAssessmentError.h"
#include "platform/json/JsonRecordReader.h"

namespace quorrel {

std::expected<CompletenessRootIdentity, CompletenessAssessmentError> CompletenessRootIdentity::make(
    std::string_view text) {
  if (text.empty()) {
    return std::unexpected(CompletenessAssessmentError{CompletenessAssessmentError::EmptyRootIdentity{}});
  }
  // Separators are refused anywhere, the prefix only at the start: "volume:a/b" and "path:x" fail,
  // while "device:path:1" passes.
  if (text.find('/') != std::string_view::npos || text.find('\\') != std::string_view::npos ||
      text.starts_with("path:")) {
    return std::unexpected(CompletenessAssessmentError{CompletenessAssessmentError::UnsafeRootIdentity{}});
  }
  return CompletenessRootIdentity(std::string(text));
}

nlohmann::ordered_json CompletenessRootIdentity::toJson() const { return {{"opaqueValue", opaqueValue_}}; }

std::expected<CompletenessRootIdentity, JsonDecodeError> CompletenessRootIdentity::fromJson(
    const nlohmann::json& json) {
  JsonRecordReader fields(json);
  const auto text = fields.required<std::string>("opaqueValue");
  // required hands back a plain string and leaves its failure in the reader, so this test must
  // come before make judges the text.
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  auto identity = CompletenessRootIdentity::make(text);
  if (!identity) {
    return std::unexpected(completenessRuleViolation(identity.error()).inside("opaqueValue"));
  }
  return std::move(*identity);
}

}  // namespace quorrel
