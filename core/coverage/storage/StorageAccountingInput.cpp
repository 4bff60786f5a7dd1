/*
 * Converts the starting figures of an accounting to JSON and back, leaving the coverage facts to
 * their own type's conversion. Figures are carried over as they stand, negative or contradictory
 * ones included, because judging them is the calculator's work.
 */
#include "core/coverage/storage/StorageAccountingInput.h"

#include "platform/json/JsonRecordReader.h"
#include "platform/json/JsonWriter.h"

namespace quorrel {

nlohmann::ordered_json StorageAccountingInput::toJson() const {
  nlohmann::ordered_json json;
  setIfPresent(json, "totalCapacityBytes", totalCapacityBytes);
  setIfPresent(json, "basicAvailableCapacityBytes", basicAvailableCapacityBytes);
  setIfPresent(json, "importantUsageAvailableCapacityBytes", importantUsageAvailableCapacityBytes);
  setIfPresent(json, "opportunisticUsageAvailableCapacityBytes", opportunisticUsageAvailableCapacityBytes);
  setIfPresent(json, "indexedAllocatedBytes", indexedAllocatedBytes);
  // Written unconditionally, since fromJson requires this key while the five figures may be
  // absent.
  json["scanCoverage"] = scanCoverage.toJson();
  return json;
}

std::expected<StorageAccountingInput, JsonDecodeError> StorageAccountingInput::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  // The values are matched to members by position. The five figures share one type, so swapping
  // two of them would compile and silently exchange capacities; keep this order equal to the
  // declaration.
  StorageAccountingInput input{fields.optional<std::int64_t>("totalCapacityBytes"),
                               fields.optional<std::int64_t>("basicAvailableCapacityBytes"),
                               fields.optional<std::int64_t>("importantUsageAvailableCapacityBytes"),
                               fields.optional<std::int64_t>("opportunisticUsageAvailableCapacityBytes"),
                               fields.optional<std::int64_t>("indexedAllocatedBytes"),
                               fields.required<StorageAccountingScanCoverageFacts>("scanCoverage")};
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return input;
}

}  // namespace quorrel
