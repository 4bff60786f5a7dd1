/*
 * Builds the errors that end a query without a result and converts them to and from JSON. Each
 * factory sets code, field and message together, so a caller picks a case and does not word it.
 * Only invalidQuery carries a list of validation errors; the other factories leave it empty.
 */
#include "core/analysis/query/records/InvestigationQueryExecutionError.h"

#include "platform/json/JsonRecordReader.h"

namespace quorrel {

InvestigationQueryExecutionError InvestigationQueryExecutionError::invalidQuery(
    std::vector<InvestigationQueryValidationError> errors) {
  // No field is set here, because each validation error in the list names its own.
  return {Code::invalidQuery, std::nullopt, "The investigation query is invalid.", std::move(errors)};
}

InvestigationQueryExecutionError InvestigationQueryExecutionError::scopePathNotFound() {
  // The field is the query's top-level "scope" key, not the path that was looked for.
  return {Code::scopePathNotFound, "scope", "The requested scope path is not present in the snapshot.", {}};
}

InvestigationQueryExecutionError InvestigationQueryExecutionError::scopePathOutsideSnapshot() {
  return {Code::scopePathOutsideSnapshot, "scope", "The requested scope is outside the supplied snapshot root.", {}};
}

InvestigationQueryExecutionError InvestigationQueryExecutionError::cancelled() {
  return {Code::cancelled, std::nullopt, "Query evaluation was cancelled.", {}};
}

// The same name that toJson writes under "code".
std::string_view InvestigationQueryExecutionError::codeText() const noexcept { return rawValue(code); }

nlohmann::json InvestigationQueryExecutionError::toJson() const {
  // The array is written even when it is empty, because fromJson requires the key.
  nlohmann::json errors = nlohmann::json::array();
  for (const InvestigationQueryValidationError& error : validationErrors) {
    errors.push_back(error.toJson());
  }
  nlohmann::json object{{"code", rawValue(code)}, {"message", message}, {"validationErrors", std::move(errors)}};
  if (field) {
    object["field"] = *field;
  }
  return object;
}

std::expected<InvestigationQueryExecutionError, JsonDecodeError> InvestigationQueryExecutionError::fromJson(
    const nlohmann::json& json) {
  JsonRecordReader fields(json);
  // The values are given by position and must follow the member order. Braces evaluate them left
  // to right, so with several bad keys the code is the first to fail, then the field, the message
  // and the list.
  InvestigationQueryExecutionError error{
      fields.required<Code>("code"), fields.optional<std::string>("field"), fields.required<std::string>("message"),
      fields.required<std::vector<InvestigationQueryValidationError>>("validationErrors")};
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return error;
}

}  // namespace quorrel
