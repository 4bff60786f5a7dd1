/*
 * Converts a filter tree to and from JSON, one object per node, with "op" naming the operation.
 * Writing recurses through the visitor and encodeGroup back into toJson. Reading recurses through
 * fromJson with a depth budget that shrinks by one at each level, so input cannot drive the
 * recursion deeper than the caller allows.
 */
#include "core/analysis/query/records/InvestigationFilter.h"

#include <utility>

#include "platform/json/JsonRecordReader.h"

namespace quorrel {
namespace {

// Keeps the children in order, since equality of filters depends on it; an empty group gives an
// empty array, not a missing key.
nlohmann::json encodeGroup(const std::vector<InvestigationFilter>& filters) {
  nlohmann::json array = nlohmann::json::array();
  for (const InvestigationFilter& filter : filters) {
    array.push_back(filter.toJson());
  }
  return array;
}

struct EncodeFilterPayload {
  nlohmann::json& object;

  void operator()(const InvestigationPredicate& predicate) const { object["predicate"] = predicate.toJson(); }
  void operator()(const InvestigationFilter::All& group) const { object["filters"] = encodeGroup(group.filters); }
  void operator()(const InvestigationFilter::Any& group) const { object["filters"] = encodeGroup(group.filters); }
  // A negation has one child, stored under the singular "filter" as an object and not an array.
  // The pointer is followed without a test, relying on it never being null.
  void operator()(const InvestigationFilter::Not& negation) const { object["filter"] = negation.filter->toJson(); }
};

}  // namespace

nlohmann::json InvestigationFilter::toJson() const {
  nlohmann::json object{{"op", rawValue(operation())}};
  std::visit(EncodeFilterPayload{object}, payload);
  return object;
}

std::expected<InvestigationFilter, JsonDecodeError> InvestigationFilter::fromJson(const nlohmann::json& json,
                                                                                  std::size_t maximumDepth) {
  // The budget counts this node too: a "not" around a predicate needs 2, since the child is read
  // with 1. Given 1, the child would get 0 and be refused here, before any of its members is read.
  if (maximumDepth == 0) {
    return std::unexpected(JsonDecodeError{JsonDecodeErrorCode::nestingTooDeep, {}, {}, {}});
  }
  const auto inner = [maximumDepth](const nlohmann::json& child) { return fromJson(child, maximumDepth - 1); };
  // Each child of a group gets the same remaining depth, so the budget limits nesting and not the
  // number of children.
  const auto innerGroup = [&inner](const nlohmann::json& array) { return decodeJsonArray(array, inner); };
  JsonRecordReader fields(json);
  const Operation operation = fields.required<Operation>("op");
  std::optional<InvestigationFilter> filter;
  switch (operation) {
    case Operation::predicate:
      filter = fields.required<InvestigationPredicate>("predicate").transform(matching);
      break;
    case Operation::all:
      filter = fields.requiredWith("filters", innerGroup).transform(all);
      break;
    case Operation::any:
      filter = fields.requiredWith("filters", innerGroup).transform(any);
      break;
    case Operation::negation:
      filter = fields.requiredWith("filter", inner).transform(negating);
      break;
  }
  // Failures of "op" and of the child are both checked here, and this must stay ahead of the
  // dereference below, because `filter` may still be empty after a failed read.
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return std::move(*filter);
}

}  // namespace quorrel
