#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>
#include <variant>
#include <vector>

#include "core/analysis/query/records/InvestigationPredicate.h"
#include "platform/format/RawValueEnum.h"
#include "platform/json/JsonDecodeError.h"

namespace quorrel {

// What matches in an investigation query: a tree of predicates joined by "all" (and), "any" (or)
// and "not". Children keep their order, which equality respects. A filter is a value: copies are
// independent, and the negated filter of a "not" is shared between copies and never changed.
struct InvestigationFilter {
  // The raw value of `negation` is "not", which C++ keeps as a keyword.
  enum class Operation : std::uint8_t { predicate, all, any, negation };

  struct All {
    std::vector<InvestigationFilter> filters;
    friend bool operator==(const All&, const All&) = default;
  };
  struct Any {
    std::vector<InvestigationFilter> filters;
    friend bool operator==(const Any&, const Any&) = default;
  };
  struct Not {
    std::shared_ptr<const InvestigationFilter> filter;  // never null
    friend bool operator==(const Not& left, const Not& right) { return *left.filter == *right.filter; }
  };

  // Alternatives in the order of Operation.
  using Payload = std::variant<InvestigationPredicate, All, Any, Not>;

  Payload payload;

  static InvestigationFilter matching(InvestigationPredicate predicate) { return {std::move(predicate)}; }
  static InvestigationFilter all(std::vector<InvestigationFilter> filters) { return {All{std::move(filters)}}; }
  static InvestigationFilter any(std::vector<InvestigationFilter> filters) { return {Any{std::move(filters)}}; }
  static InvestigationFilter negating(InvestigationFilter filter) {
    return {Not{std::make_shared<const InvestigationFilter>(std::move(filter))}};
  }

  Operation operation() const noexcept { return static_cast<Operation>(payload.index()); }

  nlohmann::json toJson() const;
  // Filters nested more than `maximumDepth` levels are refused (nestingTooDeep) rather than read
  // by ever deeper recursion.
  static std::expected<InvestigationFilter, JsonDecodeError> fromJson(const nlohmann::json& json,
                                                                      std::size_t maximumDepth);

  friend bool operator==(const InvestigationFilter&, const InvestigationFilter&) = default;
};

template <>
struct RawValueNames<InvestigationFilter::Operation> {
  static constexpr std::array<std::string_view, 4> names{"predicate", "all", "any", "not"};
};

}  // namespace quorrel
