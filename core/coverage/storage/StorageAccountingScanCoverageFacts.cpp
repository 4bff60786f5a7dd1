#include "core/coverage/storage/StorageAccountingScanCoverageFacts.h"

#include <utility>

#include "platform/json/JsonRecordReader.h"

namespace quorrel {
StorageAccountingScanCoverageFacts StorageAccountingScanCoverageFacts::make(StorageAccountingScanScope scope,
                                                                           const ScanCoverageSnapshot* snapshot) {
  StorageAccountingScanCoverageFacts facts;
  facts.scope = scope;
  if (snapshot == nullptr) {
    return facts;
  }
  facts.outcome = snapshot->outcome();
  if (const auto& progress = snapshot->bestKnownProgress()) {
    facts.excludedItemCount = progress->excludedCount;
    facts.unreadableItemCount = progress->unreadableCount;
  }
  facts.undescribedExclusionRuleCount = snapshot->undescribedExclusionRuleCount();
  facts.mountBoundaryCount = snapshot->filesystemBoundaryCoverage().mountBoundaryCount;
  facts.identityUnavailableBoundaryCount = snapshot->filesystemBoundaryCoverage().identityUnavailableCount;
  return facts;
}

nlohmann::ordered_json StorageAccountingScanCoverageFacts::toJson() const {
  nlohmann::ordered_json json;
  json["scope"] = rawValue(scope);
  if (outcome) {
    json["outcome"] = rawValue(*outcome);
  }
  const std::pair<const char*, const std::optional<std::int64_t>*> counts[] = {
      {"excludedItemCount", &excludedItemCount},
      {"unreadableItemCount", &unreadableItemCount},
      {"undescribedExclusionRuleCount", &undescribedExclusionRuleCount},
      {"mountBoundaryCount", &mountBoundaryCount},
      {"identityUnavailableBoundaryCount", &identityUnavailableBoundaryCount},
  };
  for (const auto& [key, count] : counts) {
    if (*count) {
      json[key] = **count;
    }
  }
  return json;
}

std::expected<StorageAccountingScanCoverageFacts, JsonDecodeError> StorageAccountingScanCoverageFacts::fromJson(
    const nlohmann::json& json) {
  JsonRecordReader fields(json);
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
