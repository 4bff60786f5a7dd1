/*
 * Turns one stored grant into a JSON object and back; the store writes and reads its array through
 * these two functions, so a key or format changed in one must change in the other.
 */
#include "Quorrel/access/AuthorizedRootRecord.h"

#include <utility>

#include "platform/format/Base64.h"
#include "platform/json/FileNameJson.h"
#include "platform/json/JsonRecordReader.h"
#include "platform/json/JsonWriter.h"

namespace quorrel {

nlohmann::json AuthorizedRootRecord::toJson() const {
  nlohmann::json json = nlohmann::json::object();
  json["id"] = id.toJson();
  writeFileName(json, "displayName", displayName);
  setIfPresent(json, "resourceIdentity", resourceIdentity);
  json["bookmark"] = base64Encode(bookmark);
  json["resolutionState"] = rawValue(resolutionState);
  json["displayID"] = displayID.text();
  return json;
}

JsonResult<AuthorizedRootRecord> AuthorizedRootRecord::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  AuthorizedRootRecord record;
  record.id = fields.required<AuthorizedRoot::ID>("id");
  record.displayName = fields.fileName("displayName");
  record.resourceIdentity = fields.optional<std::string>("resourceIdentity");
  const auto bookmarkText = fields.required<std::string>("bookmark");
  record.resolutionState = fields.orDefault("resolutionState", AuthorizedRootResolutionState::valid);
  const auto displayID = fields.optional<Uuid>("displayID");
  // The reads above carry on past a bad field, so this one check has to come before the record or
  // the base64 text is used.
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  auto bookmark = base64Decode(bookmarkText);
  if (!bookmark) {
    return std::unexpected(JsonDecodeError{JsonDecodeErrorCode::malformedText, "bookmark", {}, {}});
  }
  record.bookmark = std::move(*bookmark);
  // A record stored without a display id gets a different one at each decode, until a save writes
  // one down.
  record.displayID = displayID.value_or(Uuid::random());
  return record;
}

}  // namespace quorrel
