/*
 * Converts one evidence line to JSON and back, with the level written by its raw name.
 */
#include "core/coverage/storage/StorageAccountingEvidence.h"

#include "platform/json/JsonRecordReader.h"
#include "platform/json/JsonWriter.h"

namespace quorrel {

nlohmann::ordered_json StorageAccountingEvidence::toJson() const {
  nlohmann::ordered_json json;
  json["code"] = code;
  json["level"] = rawValue(level);
  json["title"] = title;
  json["detail"] = detail;
  // The key is left out for a finding without a figure, which keeps that distinct from a figure of
  // 0.
  setIfPresent(json, "amountBytes", amountBytes);
  return json;
}

std::expected<StorageAccountingEvidence, JsonDecodeError> StorageAccountingEvidence::fromJson(
    const nlohmann::json& json) {
  JsonRecordReader fields(json);
  StorageAccountingEvidence evidence{fields.required<std::string>("code"),
                                     fields.required<StorageAccountingEvidenceLevel>("level"),
                                     fields.required<std::string>("title"), fields.required<std::string>("detail"),
                                     fields.optional<std::int64_t>("amountBytes")};
  // Checked once after all fields are read, so a half-filled record never leaves this function.
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return evidence;
}

}  // namespace quorrel
