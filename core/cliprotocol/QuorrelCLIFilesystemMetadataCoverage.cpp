/*
 * Flattens a scan's metadata coverage into the tool's record and carries that record through JSON.
 * from() fills it on the app's types, toJson() writes it and fromJson() rebuilds it. The two JSON
 * methods must agree on every member name, and maximumItems is the one member that may be missing.
 */
#include "core/cliprotocol/QuorrelCLIFilesystemMetadataCoverage.h"

#include "platform/json/JsonRecordReader.h"
#include "platform/json/JsonWriter.h"

namespace quorrel {

QuorrelCLIFilesystemMetadataCoverage QuorrelCLIFilesystemMetadataCoverage::from(
    const FilesystemMetadataCoverage& coverage) {
  // A bounded policy with a budget of 500 gives "bounded" and 500. For the other types the budget
  // is dropped, whatever number the policy holds.
  const bool bounded = coverage.policy.type == FilesystemMetadataCapturePolicy::Type::bounded;
  // Truncation is computed here once and then stored as a plain value; fromJson() takes it as sent
  // and does not derive it from the counts.
  return {
      .policy = std::string(rawValue(coverage.policy.type)),
      .maximumItems = bounded ? std::optional(coverage.policy.maximumItems) : std::nullopt,
      .observationCount = coverage.observationCount,
      .capturedAssociationCount = coverage.capturedAssociationCount,
      .unavailableObservationCount = coverage.unavailableObservationCount,
      .policyDisabledObservationCount = coverage.policyDisabledObservationCount,
      .budgetExceededObservationCount = coverage.budgetExceededObservationCount,
      .isTruncatedByBudget = coverage.isTruncatedByBudget(),
  };
}

nlohmann::json QuorrelCLIFilesystemMetadataCoverage::toJson() const {
  nlohmann::json json;
  json["policy"] = policy;
  setIfPresent(json, "maximumItems", maximumItems);
  json["observationCount"] = observationCount;
  json["capturedAssociationCount"] = capturedAssociationCount;
  json["unavailableObservationCount"] = unavailableObservationCount;
  json["policyDisabledObservationCount"] = policyDisabledObservationCount;
  json["budgetExceededObservationCount"] = budgetExceededObservationCount;
  json["isTruncatedByBudget"] = isTruncatedByBudget;
  return json;
}

JsonResult<QuorrelCLIFilesystemMetadataCoverage> QuorrelCLIFilesystemMetadataCoverage::fromJson(
    const nlohmann::json& json) {
  JsonRecordReader fields(json);
  // A failed read does not stop the initialiser, since the reader keeps the error. The record
  // counts only once failed() has been checked below.
  QuorrelCLIFilesystemMetadataCoverage coverage{
      .policy = fields.required<std::string>("policy"),
      .maximumItems = fields.optional<std::int64_t>("maximumItems"),
      .observationCount = fields.required<std::int64_t>("observationCount"),
      .capturedAssociationCount = fields.required<std::int64_t>("capturedAssociationCount"),
      .unavailableObservationCount = fields.required<std::int64_t>("unavailableObservationCount"),
      .policyDisabledObservationCount = fields.required<std::int64_t>("policyDisabledObservationCount"),
      .budgetExceededObservationCount = fields.required<std::int64_t>("budgetExceededObservationCount"),
      .isTruncatedByBudget = fields.required<bool>("isTruncatedByBudget"),
  };
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return coverage;
}

}  // namespace quorrel
