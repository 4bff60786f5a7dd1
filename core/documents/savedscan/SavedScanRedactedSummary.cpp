/*
 * Turns the redacted summary and its parts into JSON and back. The summary's toJson nests what its
 * parts return, and its fromJson reads the parts as typed fields of one reader. Each fromJson
 * reads its fields first and asks the reader once whether any failed, so a partly filled value is
 * never returned.
 */
#include "core/documents/savedscan/SavedScanRedactedSummary.h"

#include "platform/format/DateText.h"
#include "platform/json/JsonRecordReader.h"

namespace quorrel {

// The outer braces hold one key and value pair, which nlohmann::json makes an object; a single
// pair of braces would give a two-element array.
nlohmann::json RedactedSourceRoot::toJson() const { return {{"kind", rawValue(kind)}}; }

JsonResult<RedactedSourceRoot> RedactedSourceRoot::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  RedactedSourceRoot root{fields.required<ScanRootKind>("kind")};
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return root;
}

nlohmann::json RedactedScan::toJson() const {
  return {{"rootKind", rawValue(rootKind)},
          {"totalSizeBytes", totalSizeBytes},
          {"fileCount", fileCount},
          {"topLevelItemCount", topLevelItemCount}};
}

JsonResult<RedactedScan> RedactedScan::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  // The values fill the struct by position, in the order its fields are declared. The three counts
  // share one type, so reordering them in the struct alone would still compile and swap their
  // values.
  RedactedScan scan{fields.required<NodeKind>("rootKind"), fields.required<std::int64_t>("totalSizeBytes"),
                    fields.required<std::int64_t>("fileCount"), fields.required<std::int64_t>("topLevelItemCount")};
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return scan;
}

nlohmann::json RedactionEvidence::toJson() const {
  return {{"level", level}, {"omittedSensitiveFields", omittedSensitiveFields}};
}

JsonResult<RedactionEvidence> RedactionEvidence::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  RedactionEvidence redaction{fields.required<std::string>("level"),
                              fields.required<std::vector<std::string>>("omittedSensitiveFields")};
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return redaction;
}

nlohmann::json SavedScanRedactedSummary::toJson() const {
  nlohmann::json json{
      {"schemaVersion", schemaVersion},
      {"formatIdentifier", formatIdentifier},
      {"exportedAt", formatDate(exportedAt)},
      {"capturedAt", formatDate(capturedAt)},
      {"sourceRoot", sourceRoot.toJson()},
      {"scan", scan.toJson()},
      {"coverage", coverage.toJson()},
      {"redaction", redaction.toJson()},
  };
  // Added only when present, so an absent accounting leaves no key rather than a null.
  if (storageAccounting) {
    json["storageAccounting"] = storageAccounting->toJson();
  }
  return json;
}

JsonResult<SavedScanRedactedSummary> SavedScanRedactedSummary::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  // Braces evaluate their entries left to right, so fields are read in this order, which must
  // match the declaration. Only storageAccounting may be missing without failing the whole
  // summary.
  SavedScanRedactedSummary summary{fields.required<std::int64_t>("schemaVersion"),
                                   fields.required<std::string>("formatIdentifier"),
                                   fields.required<Timestamp>("exportedAt"),
                                   fields.required<Timestamp>("capturedAt"),
                                   fields.required<RedactedSourceRoot>("sourceRoot"),
                                   fields.required<RedactedScan>("scan"),
                                   fields.required<RedactedCoverage>("coverage"),
                                   fields.optional<RedactedStorageAccounting>("storageAccounting"),
                                   fields.required<RedactionEvidence>("redaction")};
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return summary;
}

}  // namespace quorrel
