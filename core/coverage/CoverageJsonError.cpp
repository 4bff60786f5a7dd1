/*
 * Builds the location and the wording of a JSON decoding error. inside puts one enclosing key in
 * front of the path, so calling it at each level on the way out yields the full path that message
 * prints.
 */
#include "core/coverage/CoverageJsonError.h"

#include <fmt/format.h>

namespace quorrel {

CoverageJsonError CoverageJsonError::inside(std::string_view key) const {
  CoverageJsonError outer = *this;
  if (keyPath.empty()) {
    outer.keyPath = std::string(key);
  } else if (keyPath.front() == '[') {
    // An array position joins without a dot: "[3].kind" inside "observations" becomes
    // "observations[3].kind".
    outer.keyPath = fmt::format("{}{}", key, keyPath);
  } else {
    outer.keyPath = fmt::format("{}.{}", key, keyPath);
  }
  return outer;
}

std::string CoverageJsonError::message() const {
  const std::string where = keyPath.empty() ? std::string("the record") : fmt::format("\"{}\"", keyPath);
  switch (code) {
    case CoverageJsonErrorCode::invalidJson:
      return "The text is not valid JSON.";
    case CoverageJsonErrorCode::missingKey:
      return fmt::format("The required key {} is missing.", where);
    case CoverageJsonErrorCode::wrongType:
      return fmt::format("The value of {} has the wrong JSON type.", where);
    case CoverageJsonErrorCode::unknownRawValue:
      return fmt::format("The value of {} is not one of its known values.", where);
    case CoverageJsonErrorCode::valueOutOfRange:
      return fmt::format("The value of {} is out of range.", where);
    case CoverageJsonErrorCode::malformedText:
      return fmt::format("The value of {} is not in its expected text form.", where);
    case CoverageJsonErrorCode::ruleViolation:
      // Nothing ties the optional rule to the code, so the fallback text covers a ruleViolation
      // error that was built without one.
      return fmt::format("The value of {} breaks a completeness rule: {}", where,
                         ruleViolation ? ruleViolation->message() : std::string("unknown rule."));
  }
  // Reached only if code holds no declared enumerator, since each case above returns.
  return {};
}

}  // namespace quorrel
