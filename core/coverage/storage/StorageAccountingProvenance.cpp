/*
 * Converts the four verdicts behind an accounting to JSON and back, each as the raw name of its
 * enumeration value.
 */
#include "core/coverage/storage/StorageAccountingProvenance.h"

#include "platform/json/JsonRecordReader.h"

namespace quorrel {

nlohmann::ordered_json StorageAccountingProvenance::toJson() const {
  nlohmann::ordered_json json;
  json["enumerationCoverage"] = rawValue(enumerationCoverage);
  json["physicalAttribution"] = rawValue(physicalAttribution);
  json["capacityConsistency"] = rawValue(capacityConsistency);
  json["reclaimEstimate"] = rawValue(reclaimEstimate);
  return json;
}

// All four keys are required, so a record lacking one is refused; the member defaults in the
// struct never stand in for a missing verdict.
std::expected<StorageAccountingProvenance, JsonDecodeError> StorageAccountingProvenance::fromJson(
    const nlohmann::json& json) {
  JsonRecordReader fields(json);
  // Initialised by position, but each member is a different scoped enumeration, so a swapped pair
  // would not compile.
  StorageAccountingProvenance provenance{fields.required<StorageEnumerationCoverage>("enumerationCoverage"),
                                         fields.required<StoragePhysicalAttribution>("physicalAttribution"),
                                         fields.required<StorageAccountingConsistency>("capacityConsistency"),
                                         fields.required<StorageReclaimEstimate>("reclaimEstimate")};
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return provenance;
}

}  // namespace quorrel
