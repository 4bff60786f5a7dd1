#include "Quorrel/search/FileKindConstituentQuery.h"

#include <limits>

#include "core/analysis/query/records/InvestigationQuery.h"

namespace quorrel {

using ValidationError = FileKindConstituentQueryValidationError;

nlohmann::json FileKindConstituentScope::toJson() const {
  if (const auto* subtree = std::get_if<CurrentSubtree>(&payload)) {
    return nlohmann::json{{"type", "currentSubtree"}, {"path", subtree->path}};
  }
  return nlohmann::json{{"type", "wholeScan"}};
}

std::vector<ValidationError> FileKindConstituentQuery::validationErrors() const {
  using Code = ValidationError::Code;
  std::vector<ValidationError> errors;
  auto add = [&errors](Code code, std::string field, std::string message) {
    errors.push_back({code, std::move(field), std::move(message), std::nullopt});
  };
  if (schemaVersion != currentSchemaVersion) {
    add(Code::unsupportedSchemaVersion, "schemaVersion", "Only schemaVersion 1 is supported.");
  }
  if (offset < 0) {
    add(Code::invalidOffset, "offset", "offset cannot be negative.");
  }
  if (limit < 1 || limit > maximumLimit) {
    add(Code::invalidLimit, "limit", "limit must be between 1 and 1000.");
  }
  std::int64_t window = 0;
  if (__builtin_add_overflow(offset, limit, &window) || window > maximumWindow) {
    add(Code::windowTooLarge, "offset", "offset plus limit cannot exceed 100000.");
  }
  if (const auto* subtree = std::get_if<FileKindConstituentScope::CurrentSubtree>(&scope.payload);
      subtree && subtree->path.empty()) {
    add(Code::emptyScopePath, "scope.path", "Scope path cannot be empty.");
  }
  for (std::size_t index = 0; index < sort.size(); ++index) {
    const InvestigationSortField field = sort[index].field;
    if (field != InvestigationSortField::name && field != InvestigationSortField::path &&
        field != InvestigationSortField::sizeBytes && field != InvestigationSortField::modifiedAt) {
      add(Code::unsupportedSortField, "sort[" + std::to_string(index) + "].field",
          "File-kind rows can sort by name, path, sizeBytes, or modifiedAt.");
    }
  }
  if (include) {
    // The core judges the filter inside a query that is otherwise valid, so only the filter's
    // own problems come back, with fields under "include".
    InvestigationQuery wrapper;
    wrapper.include = include;
    wrapper.maximumResults = 1'000;
    for (InvestigationQueryValidationError& core : wrapper.validationErrors()) {
      errors.push_back({Code::invalidIncludeFilter, core.field, core.message, core});
    }
  }
  return errors;
}

nlohmann::json FileKindConstituentQuery::toJson() const {
  nlohmann::json sorted = nlohmann::json::array();
  for (const InvestigationSortDescriptor& descriptor : sort) {
    sorted.push_back(descriptor.toJson());
  }
  nlohmann::json json{{"schemaVersion", schemaVersion},
                      {"category", rawValue(category)},
                      {"scope", scope.toJson()},
                      {"sort", std::move(sorted)},
                      {"offset", offset},
                      {"limit", limit}};
  if (include) {
    json["include"] = include->toJson();
  }
  return json;
}

nlohmann::json FileKindConstituentQueryValidationError::toJson() const {
  nlohmann::json json{{"code", rawValue(code)}, {"field", field}, {"message", message}};
  if (investigationError) {
    json["investigationError"] = investigationError->toJson();
  }
  return json;
}

nlohmann::json FileKindConstituentQueryResult::toJson() const {
  nlohmann::json encodedRows = nlohmann::json::array();
  for (const InvestigationMatch& row : rows) {
    encodedRows.push_back(row.toJson());
  }
  return nlohmann::json{{"schemaVersion", schemaVersion}, {"category", rawValue(category)},
                        {"totalCount", totalCount},       {"totalBytes", totalBytes},
                        {"visitedNodes", visitedNodes},   {"offset", offset},
                        {"limit", limit},                 {"hasPrevious", hasPrevious},
                        {"hasMore", hasMore},             {"truncated", truncated},
                        {"rows", std::move(encodedRows)}};
}

nlohmann::json FileKindConstituentQueryExecutionError::toJson() const {
  nlohmann::json errors = nlohmann::json::array();
  for (const FileKindConstituentQueryValidationError& error : validationErrors) {
    errors.push_back(error.toJson());
  }
  nlohmann::json json{{"code", rawValue(code)}, {"message", message}, {"validationErrors", std::move(errors)}};
  if (field) {
    json["field"] = *field;
  }
  return json;
}

FileKindConstituentQueryExecutionError FileKindConstituentQueryExecutionError::invalidQuery(
    std::vector<FileKindConstituentQueryValidationError> errors) {
  return {Code::invalidQuery, std::nullopt, "The file-kind constituent query is invalid.", std::move(errors)};
}

FileKindConstituentQueryExecutionError FileKindConstituentQueryExecutionError::cancelled() {
  return {Code::cancelled, std::nullopt, "File-kind constituent evaluation was cancelled.", {}};
}

}  // namespace quorrel
