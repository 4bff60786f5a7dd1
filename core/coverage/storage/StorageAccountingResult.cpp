#include "core/coverage/storage/StorageAccountingResult.h"

#include <utility>

#include "platform/json/JsonRecordReader.h"

namespace quorrel {

bool StorageAccountingResult::hasConsistentWholeVolumeRemainder() const noexcept {
  return scanScope == StorageAccountingScanScope::wholeVolume &&
         consistency == StorageAccountingConsistency::consistent && systemSharedOrUnexplainedBytes.has_value();
}

bool StorageAccountingResult::isCompleteAndConsistent() const noexcept {
  return consistency == StorageAccountingConsistency::consistent &&
         completeness == StorageAccountingCompleteness::complete && systemSharedOrUnexplainedBytes.has_value();
}

nlohmann::ordered_json StorageAccountingResult::toJson() const {
  nlohmann::ordered_json json;
  json["scanScope"] = rawValue(scanScope);
  const std::pair<const char*, const std::optional<std::int64_t>*> figures[] = {
      {"totalCapacityBytes", &totalCapacityBytes},
      {"indexedAllocatedBytes", &indexedAllocatedBytes},
      {"basicFreeBytes", &basicFreeBytes},
      {"estimatedPurgeableBytes", &estimatedPurgeableBytes},
      {"opportunisticAvailableBytes", &opportunisticAvailableBytes},
      {"systemSharedOrUnexplainedBytes", &systemSharedOrUnexplainedBytes},
  };
  for (const auto& [key, figure] : figures) {
    if (*figure) {
      json[key] = **figure;
    }
  }
  json["consistency"] = rawValue(consistency);
  json["completeness"] = rawValue(completeness);
  json["provenance"] = provenance.toJson();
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
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return result;
}

}  // namespace quorrel
