/*
 * Answers two questions about a finished accounting and converts it to JSON and back. The
 * questions only read the stored verdicts and whether a remainder exists, so they are as reliable
 * as whoever filled the result in, be it the calculator or fromJson. Nested provenance and
 * evidence lines are written by their own toJson, and the evidence keeps its order.
 */
#include "core/coverage/storage/StorageAccountingResult.h"

#include "platform/json/JsonRecordReader.h"
#include "platform/json/JsonWriter.h"

namespace quorrel {

// Asks about scope but not completeness: a whole-volume scan with skipped items still qualifies as
// long as the figures fit. A remainder of 0 counts as present.
bool StorageAccountingResult::hasConsistentWholeVolumeRemainder() const noexcept {
  return scanScope == StorageAccountingScanScope::wholeVolume &&
         consistency == StorageAccountingConsistency::consistent && systemSharedOrUnexplainedBytes.has_value();
}

// The counterpart that asks for completeness and does not look at the scope itself.
bool StorageAccountingResult::isCompleteAndConsistent() const noexcept {
  return consistency == StorageAccountingConsistency::consistent &&
         completeness == StorageAccountingCompleteness::complete && systemSharedOrUnexplainedBytes.has_value();
}

nlohmann::ordered_json StorageAccountingResult::toJson() const {
  nlohmann::ordered_json json;
  json["scanScope"] = rawValue(scanScope);
  setIfPresent(json, "totalCapacityBytes", totalCapacityBytes);
  setIfPresent(json, "indexedAllocatedBytes", indexedAllocatedBytes);
  setIfPresent(json, "basicFreeBytes", basicFreeBytes);
  setIfPresent(json, "estimatedPurgeableBytes", estimatedPurgeableBytes);
  setIfPresent(json, "opportunisticAvailableBytes", opportunisticAvailableBytes);
  setIfPresent(json, "systemSharedOrUnexplainedBytes", systemSharedOrUnexplainedBytes);
  json["consistency"] = rawValue(consistency);
  json["completeness"] = rawValue(completeness);
  json["provenance"] = provenance.toJson();
  // Created as an array explicitly, because a default-constructed JSON value is null: without
  // evidence lines the output must still be an empty list, as fromJson requires the key.
  nlohmann::ordered_json lines = nlohmann::ordered_json::array();
  for (const StorageAccountingEvidence& line : evidence) {
    lines.push_back(line.toJson());
  }
  json["evidence"] = std::move(lines);
  return json;
}

std::expected<StorageAccountingResult, JsonDecodeError> StorageAccountingResult::fromJson(
    const nlohmann::json& json) {
  JsonRecordReader fields(json);
  // Six neighbouring figures share one type and are matched by position, so their order must
  // follow the struct's declaration; the compiler would not notice two of them exchanged.
  StorageAccountingResult result{fields.required<StorageAccountingScanScope>("scanScope"),
                                 fields.optional<std::int64_t>("totalCapacityBytes"),
                                 fields.optional<std::int64_t>("indexedAllocatedBytes"),
                                 fields.optional<std::int64_t>("basicFreeBytes"),
                                 fields.optional<std::int64_t>("estimatedPurgeableBytes"),
                                 fields.optional<std::int64_t>("opportunisticAvailableBytes"),
                                 fields.optional<std::int64_t>("systemSharedOrUnexplainedBytes"),
                                 fields.required<StorageAccountingConsistency>("consistency"),
                                 fields.required<StorageAccountingCompleteness>("completeness"),
                                 fields.required<StorageAccountingProvenance>("provenance"),
                                 fields.required<std::vector<StorageAccountingEvidence>>("evidence")};
  // One failed field discards the whole result, so callers get either a full record or the error.
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return result;
}

}  // namespace quorrel
