/*
 * Stores a figure's source by its raw name and its time as formatted text, and reads both back, so
 * reordering the source enumerators means reordering their name table too.
 */
#include "core/coverage/reclaim/ReclaimEvidence.h"

#include "platform/format/DateText.h"
#include "platform/json/JsonRecordReader.h"

namespace quorrel {

nlohmann::ordered_json ReclaimEvidence::toJson() const {
  nlohmann::ordered_json json;
  json["source"] = rawValue(source);
  json["observedAt"] = formatDate(observedAt);
  return json;
}

std::expected<ReclaimEvidence, JsonDecodeError> ReclaimEvidence::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  ReclaimEvidence evidence{fields.required<Source>("source"), fields.required<Timestamp>("observedAt")};
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return evidence;
}

}  // namespace quorrel
