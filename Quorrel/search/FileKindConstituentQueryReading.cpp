/*
 * Builds the file-kind query, its scope, its result and its error records from JSON. Each reader
 * takes its keys through one JsonRecordReader and asks it for a failure before the values are
 * used, so a caller gets either a whole record or a decode error. The query reader hands its
 * nested "scope" object to the scope reader and its "include" to the filter's own reader.
 */
#include "Quorrel/search/FileKindConstituentQueryReading.h"

#include <string_view>

#include "core/analysis/query/records/InvestigationQuery.h"
#include "platform/json/JsonRecordReader.h"

namespace quorrel {

// "type" is read and judged first, because "path" is required for just one of the two scopes.
JsonResult<FileKindConstituentScope> readFileKindConstituentScope(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  const std::string type = fields.required<std::string>("type");
  // Without this check a missing "type" would go on to the comparisons below and could come back
  // as an unknown value, hiding the reader's own error.
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  if (type == "wholeScan") {
    return FileKindConstituentScope::wholeScan();
  }
  if (type != "currentSubtree") {
    return std::unexpected(JsonDecodeError{JsonDecodeErrorCode::unknownRawValue, "type", {}, {}});
  }
  std::string path = fields.required<std::string>("path");
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return FileKindConstituentScope::currentSubtree(std::move(path));
}

JsonResult<FileKindConstituentQuery> readFileKindConstituentQuery(const nlohmann::json& json) {
  const auto readInclude = [](const nlohmann::json& value) -> JsonResult<std::optional<InvestigationFilter>> {
    if (value.is_null()) {
      return std::nullopt;
    }
    // The query object around the filter takes one level of the allowed document depth, so the
    // filter gets one less.
    return InvestigationFilter::fromJson(value, InvestigationQuery::kMaximumDocumentDepth - 1);
  };
  JsonRecordReader fields(json);
  FileKindConstituentQuery query;
  query.schemaVersion = fields.required<std::int64_t>("schemaVersion");
  const auto category = fields.requiredWith("category", decodeFileKindCategory);
  const auto scope = fields.requiredWith("scope", readFileKindConstituentScope);
  const auto include = fields.optionalWith("include", readInclude);
  query.sort = fields.required<std::vector<InvestigationSortDescriptor>>("sort");
  query.offset = fields.required<std::int64_t>("offset");
  query.limit = fields.required<std::int64_t>("limit");
  // `category` and `scope` may hold no value after a failed read, so they are dereferenced only
  // past this point.
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  query.category = *category;
  query.scope = *scope;
  // `include` is an optional inside an optional: the outer one is empty when nothing was read, the
  // inner one for a null. Both end up as no filter.
  query.include = include.value_or(std::nullopt);
  return query;
}

JsonResult<FileKindConstituentQueryValidationError> FileKindConstituentQueryValidationError::fromJson(
    const nlohmann::json& json) {
  JsonRecordReader fields(json);
  // Braced initializers run from left to right, so the keys are read in the order written, which
  // must also be the order of the struct's fields. "investigationError" alone may be absent.
  FileKindConstituentQueryValidationError error{
      fields.required<Code>("code"), fields.required<std::string>("field"), fields.required<std::string>("message"),
      fields.optional<InvestigationQueryValidationError>("investigationError")};
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return error;
}

JsonResult<FileKindConstituentQueryResult> FileKindConstituentQueryResult::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  FileKindConstituentQueryResult result;
  // The counts and paging flags are taken as written and not worked out again from the offset, the
  // limit and the rows.
  result.schemaVersion = fields.required<std::int64_t>("schemaVersion");
  const auto category = fields.requiredWith("category", decodeFileKindCategory);
  result.totalCount = fields.required<std::int64_t>("totalCount");
  result.totalBytes = fields.required<std::int64_t>("totalBytes");
  result.visitedNodes = fields.required<std::int64_t>("visitedNodes");
  result.offset = fields.required<std::int64_t>("offset");
  result.limit = fields.required<std::int64_t>("limit");
  result.hasPrevious = fields.required<bool>("hasPrevious");
  result.hasMore = fields.required<bool>("hasMore");
  result.truncated = fields.required<bool>("truncated");
  result.rows = fields.required<std::vector<InvestigationMatch>>("rows");
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  result.category = *category;
  return result;
}

JsonResult<FileKindConstituentQueryExecutionError> FileKindConstituentQueryExecutionError::fromJson(
    const nlohmann::json& json) {
  JsonRecordReader fields(json);
  // "validationErrors" is required for every error code, so an error without any still carries an
  // empty list. "field" may be left out.
  FileKindConstituentQueryExecutionError error{
      fields.required<Code>("code"), fields.optional<std::string>("field"), fields.required<std::string>("message"),
      fields.required<std::vector<FileKindConstituentQueryValidationError>>("validationErrors")};
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return error;
}

}  // namespace quorrel
