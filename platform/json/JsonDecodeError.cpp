/*
 * Builds the key path of a decoding error from the innermost value outwards and turns the finished
 * error into a sentence. Each enclosing reader calls inside() once with its own key, so message()
 * should be asked for after the outermost one has added its part.
 */
#include "platform/json/JsonDecodeError.h"

#include <fmt/format.h>

namespace quorrel {

JsonDecodeError JsonDecodeError::inside(std::string_view key) const {
  JsonDecodeError outer = *this;
  // From "kind", inside("[3]") gives "[3].kind" and inside("observations") then gives
  // "observations[3].kind": a dot goes before a key name but not before an array position.
  if (keyPath.empty()) {
    outer.keyPath = std::string(key);
  } else if (keyPath.front() == '[') {
    outer.keyPath = fmt::format("{}{}", key, keyPath);
  } else {
    outer.keyPath = fmt::format("{}.{}", key, keyPath);
  }
  return outer;
}

std::string JsonDecodeError::message() const {
  const std::string where = keyPath.empty() ? std::string("the record") : fmt::format("\"{}\"", keyPath);
  switch (code) {
    case JsonDecodeErrorCode::invalidJson:
      return "The text is not valid JSON.";
    case JsonDecodeErrorCode::missingKey:
      return fmt::format("The required key {} is missing.", where);
    case JsonDecodeErrorCode::wrongType:
      return fmt::format("The value of {} has the wrong JSON type.", where);
    case JsonDecodeErrorCode::unknownRawValue:
      return fmt::format("The value of {} is not one of its known values.", where);
    case JsonDecodeErrorCode::valueOutOfRange:
      return fmt::format("The value of {} is out of range.", where);
    case JsonDecodeErrorCode::malformedText:
      return fmt::format("The value of {} is not in its expected text form.", where);
    case JsonDecodeErrorCode::ruleViolation:
      return fmt::format("The value of {} breaks a rule ({}): {}", where, ruleCode, ruleMessage);
    case JsonDecodeErrorCode::duplicateKey:
      return fmt::format("The key {} appears more than once in its object.", where);
    case JsonDecodeErrorCode::nestingTooDeep:
      return fmt::format("The value of {} is nested too deeply.", where);
  }
  // Reached only when `code` holds none of the enumerators; the switch has no default, so
  // compilers can warn about an enumerator left out.
  return {};
}

}  // namespace quorrel
