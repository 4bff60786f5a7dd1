/*
 * Converts one validation error to and from a flat JSON object of three required members, the code
 * travelling as its raw value and not as a number.
 */
#include "core/analysis/query/InvestigationQueryValidationError.h"

#include "platform/json/JsonReader.h"

namespace quorrel {

nlohmann::json InvestigationQueryValidationError::toJson() const {
  return nlohmann::json{{"code", rawValue(code)}, {"field", field}, {"message", message}};
}

std::expected<InvestigationQueryValidationError, JsonDecodeError> InvestigationQueryValidationError::fromJson(
    const nlohmann::json& json) {
  auto object = JsonObjectReader::of(json);
  if (!object) {
    return std::unexpected(object.error());
  }
  auto code = object->required("code", decodeJsonRawValue<Code>);
  if (!code) {
    return std::unexpected(code.error());
  }
  auto field = object->required("field", decodeJsonString);
  if (!field) {
    return std::unexpected(field.error());
  }
  auto message = object->required("message", decodeJsonString);
  if (!message) {
    return std::unexpected(message.error());
  }
  // `field` and `message` are both strings set by position, so their order here must follow the
  // struct; the compiler would not notice a swap.
  return InvestigationQueryValidationError{*code, std::move(*field), std::move(*message)};
}

}  // namespace quorrel
