/*
 * Converts one validation problem to and from a JSON object of three required keys.
 */
#include "core/analysis/query/records/InvestigationQueryValidationError.h"

#include "platform/json/JsonRecordReader.h"

namespace quorrel {

nlohmann::json InvestigationQueryValidationError::toJson() const {
  return nlohmann::json{{"code", rawValue(code)}, {"field", field}, {"message", message}};
}

std::expected<InvestigationQueryValidationError, JsonDecodeError> InvestigationQueryValidationError::fromJson(
    const nlohmann::json& json) {
  JsonRecordReader fields(json);
  // Field and message are both strings set by position, so swapping the two reads would still
  // compile and exchange their contents.
  InvestigationQueryValidationError error{fields.required<Code>("code"), fields.required<std::string>("field"),
                                          fields.required<std::string>("message")};
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return error;
}

}  // namespace quorrel
