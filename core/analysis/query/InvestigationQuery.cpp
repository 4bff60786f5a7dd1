/*
 * Converts a whole query to JSON and back, handing the scope, filters and sort descriptors to
 * their own converters. Text goes through the strict parser first and then through the same
 * decoding as a parsed document. Reading stops at the first error and returns it. It checks form
 * only; the evaluator asks for validationErrors() before it runs a query.
 */
#include "core/analysis/query/InvestigationQuery.h"

#include "platform/json/JsonReader.h"

namespace quorrel {
namespace {

// The filter under `key`, counting the levels the query object itself takes.
JsonResult<std::optional<InvestigationFilter>> decodeFilter(const JsonObjectReader& object, std::string_view key) {
  return object.optional(key, [](const nlohmann::json& json) {
    return InvestigationFilter::fromJson(json, InvestigationQuery::kMaximumDocumentDepth - 1);
  });
}

}  // namespace

nlohmann::json InvestigationQuery::toJson() const {
  nlohmann::json descriptors = nlohmann::json::array();
  // The array keeps the order of the descriptors, which matters because the first one is the
  // leading sort key.
  for (const InvestigationSortDescriptor& descriptor : sort) {
    descriptors.push_back(descriptor.toJson());
  }
  nlohmann::json object{
      {"schemaVersion", schemaVersion},
      {"scope", scope.toJson()},
      {"sort", std::move(descriptors)},
      {"maximumResults", maximumResults},
  };
  // An absent filter is left out of the object, and so stays distinct from a filter that is
  // present.
  if (include) {
    object["include"] = include->toJson();
  }
  if (exclude) {
    object["exclude"] = exclude->toJson();
  }
  return object;
}

std::expected<InvestigationQuery, JsonDecodeError> InvestigationQuery::fromJson(const nlohmann::json& json) {
  auto object = JsonObjectReader::of(json);
  if (!object) {
    return std::unexpected(object.error());
  }
  // A default-constructed query supplies the values for missing keys, so an empty object decodes
  // to that query and the defaults are stated in one place.
  const InvestigationQuery defaults;
  auto schemaVersion = object->orDefault("schemaVersion", decodeJsonInt64, defaults.schemaVersion);
  if (!schemaVersion) {
    return std::unexpected(schemaVersion.error());
  }
  auto scope = object->orDefault("scope", InvestigationScope::fromJson, defaults.scope);
  if (!scope) {
    return std::unexpected(scope.error());
  }
  auto include = decodeFilter(*object, "include");
  if (!include) {
    return std::unexpected(include.error());
  }
  auto exclude = decodeFilter(*object, "exclude");
  if (!exclude) {
    return std::unexpected(exclude.error());
  }
  auto sort = object->orDefault(
      "sort", [](const nlohmann::json& array) { return decodeJsonArray(array, InvestigationSortDescriptor::fromJson); },
      defaults.sort);
  if (!sort) {
    return std::unexpected(sort.error());
  }
  auto maximumResults = object->orDefault("maximumResults", decodeJsonInt64, defaults.maximumResults);
  if (!maximumResults) {
    return std::unexpected(maximumResults.error());
  }
  // Filled by position, so this order has to follow the order in which InvestigationQuery declares
  // its members.
  return InvestigationQuery{*schemaVersion,      std::move(*scope), std::move(*include),
                            std::move(*exclude), std::move(*sort),  *maximumResults};
}

std::expected<InvestigationQuery, JsonDecodeError> InvestigationQuery::fromJsonText(std::string_view text) {
  // The depth limit applies while parsing, before the filter decoder goes into nested filters.
  auto json = parseStrictJson(text, kMaximumDocumentDepth);
  if (!json) {
    return std::unexpected(json.error());
  }
  return fromJson(*json);
}

}  // namespace quorrel
