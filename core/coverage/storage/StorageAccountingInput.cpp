#include "core/coverage/storage/StorageAccountingInput.h"

#include <utility>

#include "platform/json/JsonRecordReader.h"

namespace quorrel {

nlohmann::ordered_json StorageAccountingInput::toJson() const {
  nlohmann::ordered_json json;
  const std::pair<const char*, const std::optional<std::int64_t>*> figures[] = {
      {"totalCapacityBytes", &totalCapacityBytes},
      {"basicAvailableCapacityBytes", &basicAvailableCapacityBytes},
      {"importantUsageAvailableCapacityBytes", &importantUsageAvailableCapacityBytes},
      {"opportunisticUsageAvailableCapacityBytes", &opportunisticUsageAvailableCapacityBytes},
      {"indexedAllocatedBytes", &indexedAllocatedBytes},
  };
  for (const auto& [key, figure] : figures) {
    if (*figure) {
      json[key] = **figure;
    }
  }
  json["scanCoverage"] = scanCoverage.toJson();
  return json;
}

std::expected<StorageAccountingInput, JsonDecodeError> StorageAccountingInput::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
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
