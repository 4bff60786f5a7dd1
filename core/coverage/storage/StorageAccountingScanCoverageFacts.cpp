/*
 * Gathers what a scan snapshot says about its coverage into plain facts for the calculator, and
 * converts them to JSON and back. An absent fact means unknown and is kept apart from zero all the
 * way through, because the calculator accepts only a known zero as proof that nothing was skipped.
 */
#include "core/coverage/storage/StorageAccountingScanCoverageFacts.h"

#include "platform/json/JsonRecordReader.h"
#include "platform/json/JsonWriter.h"

namespace quorrel {
// Takes the scope from the caller, not from the snapshot, and only reads the snapshot during the
// call.
StorageAccountingScanCoverageFacts StorageAccountingScanCoverageFacts::make(StorageAccountingScanScope scope,
                                                                           const ScanCoverageSnapshot* snapshot) {
  StorageAccountingScanCoverageFacts facts;
  facts.scope = scope;
  // Without a snapshot only the scope is known. The missing outcome then makes the calculator's
  // coverage verdict unavailable.
  if (snapshot == nullptr) {
    return facts;
  }
  facts.outcome = snapshot->outcome();
  // Without any progress the two counts stay empty instead of becoming 0; the calculator reports
  // them as unknown, and coverage cannot be complete.
  if (const auto& progress = snapshot->bestKnownProgress()) {
    facts.excludedItemCount = progress->excludedCount;
    facts.unreadableItemCount = progress->unreadableCount;
  }
  // These three come from the snapshot itself, so they are filled in even when there is no
  // progress.
  facts.undescribedExclusionRuleCount = snapshot->undescribedExclusionRuleCount();
  facts.mountBoundaryCount = snapshot->filesystemBoundaryCoverage().mountBoundaryCount;
  facts.identityUnavailableBoundaryCount = snapshot->filesystemBoundaryCoverage().identityUnavailableCount;
  return facts;
}

nlohmann::ordered_json StorageAccountingScanCoverageFacts::toJson() const {
  nlohmann::ordered_json json;
  json["scope"] = rawValue(scope);
  // Written by hand because the outcome is an enumeration that must first be turned into its raw
  // name, unlike the plain counts below.
  if (outcome) {
    json["outcome"] = rawValue(*outcome);
  }
  setIfPresent(json, "excludedItemCount", excludedItemCount);
  setIfPresent(json, "unreadableItemCount", unreadableItemCount);
  setIfPresent(json, "undescribedExclusionRuleCount", undescribedExclusionRuleCount);
  setIfPresent(json, "mountBoundaryCount", mountBoundaryCount);
  setIfPresent(json, "identityUnavailableBoundaryCount", identityUnavailableBoundaryCount);
  return json;
}

std::expected<StorageAccountingScanCoverageFacts, JsonDecodeError> StorageAccountingScanCoverageFacts::fromJson(
    const nlohmann::json& json) {
  JsonRecordReader fields(json);
  // The five counts share a type and are matched by position, so a new or moved member has to
  // change here in the same order.
  StorageAccountingScanCoverageFacts facts{fields.required<StorageAccountingScanScope>("scope"),
                                           fields.optional<ScanCoverageOutcome>("outcome"),
                                           fields.optional<std::int64_t>("excludedItemCount"),
                                           fields.optional<std::int64_t>("unreadableItemCount"),
                                           fields.optional<std::int64_t>("undescribedExclusionRuleCount"),
                                           fields.optional<std::int64_t>("mountBoundaryCount"),
                                           fields.optional<std::int64_t>("identityUnavailableBoundaryCount")};
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return facts;
}

}  // namespace quorrel
