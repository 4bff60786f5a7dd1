/*
 * Writes a filter tree as nested JSON objects and reads it back. Each level holds "op" and one
 * operand: "predicate", "filters" for a group, or "filter" for a negation. toJson and Encode call
 * each other down the tree. fromJson reads "op" first, because that decides which operand key to
 * look for, and returns the first error it meets.
 */
#include "core/analysis/query/InvestigationFilter.h"

#include <utility>

#include "platform/json/JsonReader.h"

namespace quorrel {
namespace {

nlohmann::json encodeGroup(const std::vector<InvestigationFilter>& filters) {
  nlohmann::json array = nlohmann::json::array();
  for (const InvestigationFilter& filter : filters) {
    array.push_back(filter.toJson());
  }
  return array;
}

struct Encode {
  nlohmann::json& object;

  void operator()(const InvestigationPredicate& predicate) const { object["predicate"] = predicate.toJson(); }
  // All and Any share the key "filters", so "op" alone tells them apart when they are read back.
  void operator()(const InvestigationFilter::All& group) const { object["filters"] = encodeGroup(group.filters); }
  void operator()(const InvestigationFilter::Any& group) const { object["filters"] = encodeGroup(group.filters); }
  void operator()(const InvestigationFilter::Not& negation) const { object["filter"] = negation.filter->toJson(); }
};

}  // namespace

nlohmann::json InvestigationFilter::toJson() const {
  nlohmann::json object{{"op", rawValue(operation())}};
  std::visit(Encode{object}, payload);
  return object;
}

std::expected<InvestigationFilter, JsonDecodeError> InvestigationFilter::fromJson(const nlohmann::json& json,
                                                                                  std::size_t maximumDepth) {
  // Checked before the JSON is looked at, which bounds the recursion. With a depth of 2, a
  // negation of a predicate decodes; a negation of a negation fails at its third level, where 0 is
  // left.
  if (maximumDepth == 0) {
    return std::unexpected(JsonDecodeError{JsonDecodeErrorCode::nestingTooDeep, {}, {}, {}});
  }
  const auto inner = [maximumDepth](const nlohmann::json& child) { return fromJson(child, maximumDepth - 1); };
  auto object = JsonObjectReader::of(json);
  if (!object) {
    return std::unexpected(object.error());
  }
  auto operation = object->required("op", decodeJsonRawValue<Operation>);
  if (!operation) {
    return std::unexpected(operation.error());
  }
  switch (*operation) {
    case Operation::predicate: {
      auto predicate = object->required("predicate", InvestigationPredicate::fromJson);
      if (!predicate) {
        return std::unexpected(predicate.error());
      }
      return matching(std::move(*predicate));
    }
    case Operation::all:
    case Operation::any: {
      auto filters =
          object->required("filters", [&](const nlohmann::json& array) { return decodeJsonArray(array, inner); });
      if (!filters) {
        return std::unexpected(filters.error());
      }
      return *operation == Operation::all ? all(std::move(*filters)) : any(std::move(*filters));
    }
    case Operation::negation: {
      auto filter = object->required("filter", inner);
      if (!filter) {
        return std::unexpected(filter.error());
      }
      return negating(std::move(*filter));
    }
  }
  // Each case above returns. A new Operation needs its own case, since reaching this line is
  // undefined behaviour.
  std::unreachable();
}

}  // namespace quorrel
