/*
 * Compares bindings and converts them to and from JSON. The comparison covers the whole record, so
 * evidence from the same root and scope but another generation or version is refused too.
 */
#include "core/coverage/CompletenessBinding.h"

#include "core/coverage/CompletenessAssessmentError.h"
#include "platform/json/JsonRecordReader.h"

namespace quorrel {

std::expected<void, CompletenessAssessmentError> CompletenessBinding::validateMatches(
    const CompletenessBinding& expected) const {
  if (*this == expected) {
    return {};
  }
  // The evidence is *this, so it fills the actual slot, after the argument.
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
  JsonRecordReader fields(json);
  auto rootIdentity = fields.required<CompletenessRootIdentity>("rootIdentity");
  const auto scope = fields.required<CompletenessScope>("scope");
  const auto scanGeneration = fields.required<std::uint64_t>("scanGeneration");
  const auto publishedVersion = fields.required<std::uint64_t>("publishedVersion");
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  // rootIdentity is dereferenced, so this line has to stay behind the failed() check. The last two
  // values share a type and depend on their order.
  return CompletenessBinding{std::move(*rootIdentity), scope, scanGeneration, publishedVersion};
}

}  // namespace quorrel
