/*
 * Writes a coverage record, its capture policy and its counts, to JSON and reads it back. Decoding
 * takes the policy first, then the counts in table order, and the first error ends it, so no
 * half-filled record is returned.
 */
#include "core/index/metadata/FilesystemMetadataCoverage.h"

#include "platform/json/JsonReader.h"

namespace quorrel {

nlohmann::json FilesystemMetadataCoverage::toJson() const {
  return nlohmann::json{
      {"policy", policy.toJson()},
      {"observationCount", observationCount},
      {"capturedAssociationCount", capturedAssociationCount},
      {"unavailableObservationCount", unavailableObservationCount},
      {"policyDisabledObservationCount", policyDisabledObservationCount},
      {"budgetExceededObservationCount", budgetExceededObservationCount},
  };
}

std::expected<FilesystemMetadataCoverage, JsonDecodeError> FilesystemMetadataCoverage::fromJson(
    const nlohmann::json& json) {
  auto object = JsonObjectReader::of(json);
  if (!object) {
    return std::unexpected(object.error());
  }
  auto policy = object->required("policy", FilesystemMetadataCapturePolicy::fromJson);
  if (!policy) {
    return std::unexpected(policy.error());
  }
  FilesystemMetadataCoverage coverage{*policy};
  // Pairs a JSON key with the field it fills, so one loop decodes the counts; the keys must match
  // those toJson() writes. The pointers aim into the local coverage, which has to stay in place
  // until the loop is done.
  const std::pair<const char*, std::int64_t*> counts[] = {
      {"observationCount", &coverage.observationCount},
      {"capturedAssociationCount", &coverage.capturedAssociationCount},
      {"unavailableObservationCount", &coverage.unavailableObservationCount},
      {"policyDisabledObservationCount", &coverage.policyDisabledObservationCount},
      {"budgetExceededObservationCount", &coverage.budgetExceededObservationCount},
  };
  for (const auto& [key, field] : counts) {
    auto value = object->required(key, decodeJsonInt64);
    if (!value) {
      return std::unexpected(value.error());
    }
    *field = *value;
  }
  return coverage;
}

}  // namespace quorrel
