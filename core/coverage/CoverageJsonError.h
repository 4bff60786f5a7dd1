#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/coverage/CompletenessAssessmentError.h"
#include "core/coverage/RawValueEnum.h"

namespace quorrel {

enum class CoverageJsonErrorCode {
  invalidJson,
  missingKey,
  wrongType,
  unknownRawValue,
  valueOutOfRange,
  malformedText,  // a string that should hold a date or a UUID holds something else
  ruleViolation,
};

template <>
struct RawValueNames<CoverageJsonErrorCode> {
  static constexpr std::array<std::string_view, 7> names{
      "invalid_json",       "missing_key",    "wrong_type",     "unknown_raw_value",
      "value_out_of_range", "malformed_text", "rule_violation",
  };
};

// Why the JSON form of a coverage, completeness or scan-progress record could not be read. No
// part of the record is kept when reading fails.
struct CoverageJsonError {
  CoverageJsonErrorCode code;
  // Where the fault is, from the record being read: "binding.rootIdentity.opaqueValue",
  // "observations[3].kind"; empty for the record itself.
  std::string keyPath;
  // For ruleViolation: the completeness rule the decoded value breaks.
  std::optional<CompletenessAssessmentError> ruleViolation;

  static CoverageJsonError rule(CompletenessAssessmentError error) {
    return {CoverageJsonErrorCode::ruleViolation, {}, std::move(error)};
  }

  // The same error seen from the enclosing object, in which the faulty value sits under `key`
  // (a key name, or an array position such as "[3]").
  CoverageJsonError inside(std::string_view key) const;

  std::string_view codeText() const noexcept { return rawValue(code); }
  std::string message() const;

  friend bool operator==(const CoverageJsonError&, const CoverageJsonError&) = default;
};

}  // namespace quorrel
