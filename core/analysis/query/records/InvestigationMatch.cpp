/*
 * Turns a matched node into a JSON object and back, with the same keys in both directions.
 * Decoding takes each field through one JsonRecordReader and looks for a failure once, after the
 * last read.
 */
#include "core/analysis/query/records/InvestigationMatch.h"

#include "platform/json/FileNameJson.h"
#include "platform/json/JsonRecordReader.h"

namespace quorrel {

nlohmann::json InvestigationMatch::toJson() const {
  nlohmann::json object{
      {"nodeKind", rawValue(nodeKind)},
      {"sizeBytes", sizeBytes},
      {"modifiedAtUnixSeconds", modifiedAtUnixSeconds},
  };
  writeFileName(object, "path", path);
  writeFileName(object, "name", name);
  // A match without an extension gets no key at all rather than a null, and fromJson reads the key
  // as optional.
  if (fileExtension) {
    object["fileExtension"] = *fileExtension;
  }
  return object;
}

std::expected<InvestigationMatch, JsonDecodeError> InvestigationMatch::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  InvestigationMatch match{
      .path = fields.fileName("path"),
      .name = fields.fileName("name"),
      .nodeKind = fields.required<NodeKind>("nodeKind"),
      .fileExtension = fields.optional<std::string>("fileExtension"),
      .sizeBytes = fields.required<std::int64_t>("sizeBytes"),
      .modifiedAtUnixSeconds = fields.required<double>("modifiedAtUnixSeconds"),
  };
  // The record is built even when a read failed, so this test has to come before it is returned.
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return match;
}

}  // namespace quorrel
