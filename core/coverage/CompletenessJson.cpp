/*
 * Encodes the completeness records to JSON and decodes them through CoverageJsonObject. Each
 * decoder takes the fields one at a time and returns at the first failure, so the order of the
 * steps decides which error is reported. Decoders nest: an assessment decodes its binding, which
 * decodes its root identity. Where a record has a make() factory, it runs after the fields have
 * been read.
 */
#include "core/coverage/CompletenessJson.h"

#include <set>

namespace quorrel {

nlohmann::ordered_json toJson(const CompletenessRootIdentity& identity) {
  // The nested braces matter: a list of pairs whose first element is a string becomes a JSON
  // object, not an array.
  return {{"opaqueValue", identity.opaqueValue()}};
}

CoverageJsonResult<CompletenessRootIdentity> decodeCompletenessRootIdentity(const nlohmann::json& json) {
  auto object = CoverageJsonObject::of(json);
  if (!object) {
    return std::unexpected(object.error());
  }
  auto text = object->required("opaqueValue", decodeJsonString);
  if (!text) {
    return std::unexpected(text.error());
  }
  auto identity = CompletenessRootIdentity::make(*text);
  if (!identity) {
    // The text itself was read successfully and the rule fails after required() has returned, so
    // inside() attaches the key here.
    return std::unexpected(CoverageJsonError::rule(identity.error()).inside("opaqueValue"));
  }
  return std::move(*identity);
}

nlohmann::ordered_json toJson(const CompletenessBinding& binding) {
  nlohmann::ordered_json json;
  json["rootIdentity"] = toJson(binding.rootIdentity);
  json["scope"] = rawValue(binding.scope);
  json["scanGeneration"] = binding.scanGeneration;
  json["publishedVersion"] = binding.publishedVersion;
  return json;
}

CoverageJsonResult<CompletenessBinding> decodeCompletenessBinding(const nlohmann::json& json) {
  auto object = CoverageJsonObject::of(json);
  if (!object) {
    return std::unexpected(object.error());
  }
  auto rootIdentity = object->required("rootIdentity", decodeCompletenessRootIdentity);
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
  // scanGeneration and publishedVersion have the same type, so a swap here would still compile;
  // the order must follow the struct.
  return CompletenessBinding{std::move(*rootIdentity), *scope, *scanGeneration, *publishedVersion};
}

nlohmann::ordered_json toJson(const CompletenessAssessment& assessment) {
  nlohmann::ordered_json reasons = nlohmann::ordered_json::array();
  for (CompletenessReason reason : assessment.reasons()) {
    reasons.push_back(rawValue(reason));
  }
  nlohmann::ordered_json json;
  json["binding"] = toJson(assessment.binding());
  json["subject"] = rawValue(assessment.subject());
  json["state"] = rawValue(assessment.state());
  json["reasons"] = std::move(reasons);
  return json;
}

CoverageJsonResult<CompletenessAssessment> decodeCompletenessAssessment(const nlohmann::json& json) {
  auto object = CoverageJsonObject::of(json);
  if (!object) {
    return std::unexpected(object.error());
  }
  auto binding = object->required("binding", decodeCompletenessBinding);
  if (!binding) {
    return std::unexpected(binding.error());
  }
  auto subject = object->required("subject", decodeJsonRawValue<CompletenessSubject>);
  if (!subject) {
    return std::unexpected(subject.error());
  }
  auto state = object->required("state", decodeJsonRawValue<CompletenessState>);
  if (!state) {
    return std::unexpected(state.error());
  }
  // The lambda supplies the element decoder, which turns the two-argument decodeJsonArray into the
  // one-argument decoder that is passed for a field.
  auto reasons = object->required(
      "reasons", [](const nlohmann::json& array) { return decodeJsonArray(array, decodeJsonRawValue<CompletenessReason>); });
  if (!reasons) {
    return std::unexpected(reasons.error());
  }
  // The set removes repeats before make() sees the reasons. A complete state with one reason
  // passes every field step above and is refused here.
  auto assessment = CompletenessAssessment::make(std::move(*binding), *subject, *state,
                                                 std::set<CompletenessReason>(reasons->begin(), reasons->end()));
  if (!assessment) {
    // The rules relate several fields to each other, so no single key is attached to the error.
    return std::unexpected(CoverageJsonError::rule(assessment.error()));
  }
  // The factory's result has another error type than this function's, so the value is moved out
  // and wrapped again.
  return std::move(*assessment);
}

// The written form keeps one group, so the individual reasons cannot be recovered from it.
nlohmann::ordered_json toJson(const CompletenessAnalyticsCategory& category) {
  nlohmann::ordered_json json;
  json["state"] = rawValue(category.state);
  json["reasonCategory"] = rawValue(category.reasonCategory);
  return json;
}

CoverageJsonResult<CompletenessAnalyticsCategory> decodeCompletenessAnalyticsCategory(const nlohmann::json& json) {
  auto object = CoverageJsonObject::of(json);
  if (!object) {
    return std::unexpected(object.error());
  }
  auto state = object->required("state", decodeJsonRawValue<CompletenessState>);
  if (!state) {
    return std::unexpected(state.error());
  }
  auto category = object->required("reasonCategory", decodeJsonRawValue<CompletenessAnalyticsCategory::ReasonCategory>);
  if (!category) {
    return std::unexpected(category.error());
  }
  return CompletenessAnalyticsCategory{*state, *category};
}

}  // namespace quorrel
