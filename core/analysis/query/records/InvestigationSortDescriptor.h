/*
 * Defines one sort key as a field and a direction, together with the text names that stand for
 * both in JSON.
 */
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/format/RawValueEnum.h"
#include "platform/json/JsonDecodeError.h"

namespace quorrel {

enum class InvestigationSortField : std::uint8_t { name, path, nodeKind, fileExtension, sizeBytes, modifiedAt };

template <>
struct RawValueNames<InvestigationSortField> {
  // Kept in the order of the enumerators: sizeBytes has the value 4 and its name stands at index
  // 4. Adding or moving an enumerator needs the same change here, or values and names no longer
  // line up.
  static constexpr std::array<std::string_view, 6> names{"name",          "path",      "nodeKind",
                                                         "fileExtension", "sizeBytes", "modifiedAt"};
};

enum class InvestigationSortDirection : std::uint8_t { ascending, descending };

template <>
struct RawValueNames<InvestigationSortDirection> {
  static constexpr std::array<std::string_view, 2> names{"ascending", "descending"};
};

// One key of an investigation query's result order; later keys break the ties of earlier ones.
struct InvestigationSortDescriptor {
  // With the direction below, an untouched descriptor puts the largest items first.
  InvestigationSortField field = InvestigationSortField::sizeBytes;
  InvestigationSortDirection direction = InvestigationSortDirection::descending;

  nlohmann::json toJson() const;
  static std::expected<InvestigationSortDescriptor, JsonDecodeError> fromJson(const nlohmann::json& json);

  friend bool operator==(const InvestigationSortDescriptor&, const InvestigationSortDescriptor&) = default;
};

}  // namespace quorrel
