#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/format/RawValueEnum.h"
#include "platform/json/JsonDecodeError.h"

namespace quorrel {

// One problem of an investigation query that decoded but makes no sense: a stable code, where it
// is (a dotted path of key names with list positions in brackets, "include.filters[0].predicate")
// and a sentence for people.
struct InvestigationQueryValidationError {
  enum class Code : std::uint8_t {
    unsupportedSchemaVersion,
    invalidMaximumResults,
    emptyScopePath,
    emptySelection,
    tooManySelectionPaths,
    duplicateSelectionPath,
    emptyFilterGroup,
    filterTooDeep,
    emptyText,
    emptyKinds,
    emptyExtensions,
    invalidExtension,
    missingRangeBound,
    negativeRangeBound,
    invalidRange,
    nonFiniteNumber,
  };

  Code code = Code::unsupportedSchemaVersion;
  std::string field;
  std::string message;

  nlohmann::json toJson() const;
  static std::expected<InvestigationQueryValidationError, JsonDecodeError> fromJson(const nlohmann::json& json);

  friend bool operator==(const InvestigationQueryValidationError&, const InvestigationQueryValidationError&) = default;
};

template <>
struct RawValueNames<InvestigationQueryValidationError::Code> {
  static constexpr std::array<std::string_view, 16> names{
      "unsupportedSchemaVersion",
      "invalidMaximumResults",
      "emptyScopePath",
      "emptySelection",
      "tooManySelectionPaths",
      "duplicateSelectionPath",
      "emptyFilterGroup",
      "filterTooDeep",
      "emptyText",
      "emptyKinds",
      "emptyExtensions",
      "invalidExtension",
      "missingRangeBound",
      "negativeRangeBound",
      "invalidRange",
      "nonFiniteNumber",
  };
};

}  // namespace quorrel
