/*
 * Carries the capture policy and the observation counts to and from JSON. The counts pass through
 * as given: neither their signs nor their sums are compared here.
 */
#include "core/coverage/records/FilesystemMetadataCoverage.h"

#include "platform/json/JsonRecordReader.h"

namespace quorrel {

nlohmann::json FilesystemMetadataCoverage::toJson() const {
  // nlohmann::json keeps its keys sorted, so the text begins with budgetExceededObservationCount,
  // whatever the order of this list.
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
  JsonRecordReader fields(json);
  // The values are matched to the fields by position. Five of them share one type, so a swapped
  // pair would still compile and would put counts under the wrong names; keep this order equal to
  // the declaration's.
  const FilesystemMetadataCoverage coverage{fields.required<FilesystemMetadataCapturePolicy>("policy"),
                                            fields.required<std::int64_t>("observationCount"),
                                            fields.required<std::int64_t>("capturedAssociationCount"),
                                            fields.required<std::int64_t>("unavailableObservationCount"),
                                            fields.required<std::int64_t>("policyDisabledObservationCount"),
                                            fields.required<std::int64_t>("budgetExceededObservationCount")};
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return coverage;
}

}  // namespace quorrel
