/*
 * Builds the errors that end a query evaluation and converts them to and from JSON. Each factory
 * pairs a code with a fixed message, and the scope errors also name the field at fault. The
 * validation errors are nested records with their own JSON form, which both directions hand over
 * to that type. Decoding stops at the first member that cannot be read and returns its error.
 */
#include "core/analysis/query/InvestigationQueryExecutionError.h"

#include "platform/json/JsonReader.h"

namespace quorrel {

// The one factory that carries validation errors; the list is taken by value and moved in, so a
// caller can give up its own without a copy. No single field is named, since each nested error has
// its own.
InvestigationQueryExecutionError InvestigationQueryExecutionError::invalidQuery(
    std::vector<InvestigationQueryValidationError> errors) {
  return {Code::invalidQuery, std::nullopt, "The investigation query is invalid.", std::move(errors)};
}

InvestigationQueryExecutionError InvestigationQueryExecutionError::scopePathNotFound() {
  return {Code::scopePathNotFound, "scope", "The requested scope path is not present in the snapshot.", {}};
}

InvestigationQueryExecutionError InvestigationQueryExecutionError::scopePathOutsideSnapshot() {
  return {Code::scopePathOutsideSnapshot, "scope", "The requested scope is outside the supplied snapshot root.", {}};
}

InvestigationQueryExecutionError InvestigationQueryExecutionError::cancelled() {
  return {Code::cancelled, std::nullopt, "Query evaluation was cancelled.", {}};
}

std::string_view InvestigationQueryExecutionError::codeText() const noexcept { return rawValue(code); }

nlohmann::json InvestigationQueryExecutionError::toJson() const {
  nlohmann::json errors = nlohmann::json::array();
  for (const InvestigationQueryValidationError& error : validationErrors) {
    errors.push_back(error.toJson());
  }
  nlohmann::json object{{"code", rawValue(code)}, {"message", message}, {"validationErrors", std::move(errors)}};
  // The key is left out when there is no field, not written as null; fromJson reads it as optional
  // to match.
  if (field) {
    object["field"] = *field;
  }
  return object;
}

std::expected<InvestigationQueryExecutionError, JsonDecodeError> InvestigationQueryExecutionError::fromJson(
    const nlohmann::json& json) {
  auto object = JsonObjectReader::of(json);
  if (!object) {
    return std::unexpected(object.error());
  }
  auto code = object->required("code", decodeJsonRawValue<Code>);
  if (!code) {
    return std::unexpected(code.error());
  }
  auto field = object->optional("field", decodeJsonString);
  // Fails only when reading the member gave an error; an absent field is a success that holds an
  // empty optional, which is why the value is later moved out as an optional.
  if (!field) {
    return std::unexpected(field.error());
  }
  auto message = object->required("message", decodeJsonString);
  if (!message) {
    return std::unexpected(message.error());
  }
  // Required even when there is nothing to list: toJson writes an empty array for errors such as a
  // cancelled run, so a missing key is a decoding error.
  auto errors = object->required("validationErrors", [](const nlohmann::json& array) {
    return decodeJsonArray(array, InvestigationQueryValidationError::fromJson);
  });
  if (!errors) {
    return std::unexpected(errors.error());
  }
  return InvestigationQueryExecutionError{*code, std::move(*field), std::move(*message), std::move(*errors)};
}

}  // namespace quorrel
