/*
 * Encodes an investigation query as a JSON document and decodes it from a JSON value or from text.
 * Text passes the strict parser first and then takes the same path as a parsed value. Keys missing
 * from the document take the values of a default-constructed query, and limits on those values are
 * left to validationErrors().
 */
#include "core/analysis/query/records/InvestigationQuery.h"

#include "platform/json/JsonRecordReader.h"

namespace quorrel {
namespace {

// A top-level filter, counting the level the query object itself takes.
JsonResult<InvestigationFilter> decodeTopLevelFilter(const nlohmann::json& json) {
  // With a document limit of 256 and one level used by the query object, 255 remain for the
  // filter.
  return InvestigationFilter::fromJson(json, InvestigationQuery::kMaximumDocumentDepth - 1);
}

}  // namespace

nlohmann::json InvestigationQuery::toJson() const {
  nlohmann::json descriptors = nlohmann::json::array();
  for (const InvestigationSortDescriptor& descriptor : sort) {
    descriptors.push_back(descriptor.toJson());
  }
  nlohmann::json object{
      {"schemaVersion", schemaVersion},
      {"scope", scope.toJson()},
      {"sort", std::move(descriptors)},
      {"maximumResults", maximumResults},
  };
  // An unset filter writes no key, so it reads back as unset and not as an empty group.
  if (include) {
    object["include"] = include->toJson();
  }
  if (exclude) {
    object["exclude"] = exclude->toJson();
  }
  return object;
}

std::expected<InvestigationQuery, JsonDecodeError> InvestigationQuery::fromJson(const nlohmann::json& json) {
  // Source of the value for each key that may be missing, so the defaults are stated once, in the
  // struct: without "maximumResults" a document gets 1000.
  const InvestigationQuery defaults;
  JsonRecordReader fields(json);
  InvestigationQuery query{
      .schemaVersion = fields.orDefault("schemaVersion", defaults.schemaVersion),
      .scope = fields.orDefault("scope", defaults.scope),
      .include = fields.optionalWith("include", decodeTopLevelFilter),
      .exclude = fields.optionalWith("exclude", decodeTopLevelFilter),
      .sort = fields.orDefault("sort", defaults.sort),
      .maximumResults = fields.orDefault("maximumResults", defaults.maximumResults),
  };
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return query;
}

std::expected<InvestigationQuery, JsonDecodeError> InvestigationQuery::fromJsonText(std::string_view text) {
  // The parser applies the depth limit to the whole text, before any filter is decoded.
  auto json = parseStrictJson(text, kMaximumDocumentDepth);
  if (!json) {
    return std::unexpected(json.error());
  }
  return fromJson(*json);
}

}  // namespace quorrel
