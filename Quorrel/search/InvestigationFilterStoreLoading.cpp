/*
 * Turns the value found in the user defaults into lists that keep the store's rules.
 * `loadPersisted` first judges the value as a whole by its size, JSON, fields and schema version,
 * and hands back the bytes of one it refuses. The records of an accepted value then go through
 * `keptSavedFilters` and `keptRecentSearches`, which sort before they drop, so that the order
 * decides which record survives a clash or a full list.
 */
#include <algorithm>
#include <set>

#include "Quorrel/search/InvestigationFilterRecordRules.h"
#include "Quorrel/search/InvestigationFilterStore.h"
#include "platform/json/JsonRecordReader.h"

namespace quorrel {
namespace {

using StoreLimits = InvestigationFilterStoreLimits;

// Most recently updated first, so that of clashing names and of too many filters the latest
// updated are kept.
void sortNewestUpdatedFirst(std::vector<SavedInvestigationFilter>& filters) {
  std::ranges::stable_sort(filters, [](const SavedInvestigationFilter& left, const SavedInvestigationFilter& right) {
    if (left.updatedAt != right.updatedAt) {
      return left.updatedAt > right.updatedAt;
    }
    // Equal times fall back to the id text, so which of two records with different ids survives a
    // clash does not depend on their stored order.
    return left.id.text() < right.id.text();
  });
}

bool fitsOneRecord(const nlohmann::json& record, const StoreLimits& limits) {
  const std::optional<std::string> encoded = storeEncodedJson(record);
  // A record that cannot be encoded counts as not fitting; one of exactly `recordBytes` still
  // fits.
  return encoded && static_cast<std::int64_t>(encoded->size()) <= limits.recordBytes;
}

std::vector<SavedInvestigationFilter> keptSavedFilters(std::vector<SavedInvestigationFilter> decoded,
                                                       const StoreLimits& limits) {
  sortNewestUpdatedFirst(decoded);
  std::vector<SavedInvestigationFilter> kept;
  std::set<std::string> usedIDs;
  std::set<std::string> usedNames;
  for (SavedInvestigationFilter& candidate : decoded) {
    candidate.name = std::string(trimmedFilterName(candidate.name));
    // The two inserts come last, so a record dropped for its name, filter or size claims neither
    // an id nor a name. Of two equal folded names updated at 20 and 10, the one from 20 comes
    // first and the other fails its insert.
    if (static_cast<std::int64_t>(kept.size()) >= limits.savedCount || candidate.name.empty() ||
        static_cast<std::int64_t>(filterNameLength(candidate.name)) > limits.nameLength ||
        !isValidInvestigationFilter(candidate.filter) || !fitsOneRecord(candidate.toJson(), limits) ||
        !usedIDs.insert(candidate.id.text()).second || !usedNames.insert(foldedFilterName(candidate.name)).second) {
      continue;
    }
    kept.push_back(std::move(candidate));
  }
  // The update order served only to choose the survivors; the list itself is held in name order.
  sortIntoNameOrder(kept);
  return kept;
}

std::vector<RecentInvestigationSearch> keptRecentSearches(std::vector<RecentInvestigationSearch> decoded,
                                                          const StoreLimits& limits) {
  std::vector<KeyedRecentSearch> keyed;
  for (RecentInvestigationSearch& search : decoded) {
    std::optional<std::string> key = canonicalRecentKey(search.filter, search.mode);
    if (!key) {
      return {};
    }
    keyed.push_back({std::move(search), std::move(*key)});
  }
  sortIntoRecentOrder(keyed);
  std::vector<RecentInvestigationSearch> kept;
  std::set<std::string> seenKeys;
  for (KeyedRecentSearch& entry : keyed) {
    if (static_cast<std::int64_t>(kept.size()) >= limits.recentCount || !isValidInvestigationFilter(entry.search.filter) ||
        !fitsOneRecord(entry.search.toJson(), limits) || !seenKeys.insert(entry.key).second) {
      continue;
    }
    kept.push_back(std::move(entry.search));
  }
  return kept;
}

}  // namespace

JsonResult<InvestigationFilterStore::PersistedEnvelope> InvestigationFilterStore::PersistedEnvelope::fromJson(
    const nlohmann::json& json) {
  JsonRecordReader fields(json);
  PersistedEnvelope envelope{fields.required<std::int64_t>("schemaVersion"),
                             fields.required<std::vector<SavedInvestigationFilter>>("savedFilters"),
                             fields.required<std::vector<RecentInvestigationSearch>>("recentSearches")};
  // One failed field refuses the whole envelope. The version is only read here; `loadPersisted`
  // compares it.
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return envelope;
}

InvestigationFilterStore::PersistedLoad InvestigationFilterStore::loadPersisted(const UserDefaults& defaults,
                                                                                const Limits& limits) {
  const std::optional<DefaultsValue> stored = defaults.object(storageKey);
  const DefaultsData* data = stored ? stored->dataValue() : nullptr;
  if (data == nullptr) {
    return {};
  }
  const PersistedLoad rejected{{}, data->bytes};
  // Tested before parsing, so an oversized value is never parsed: with the default limit 524,288
  // bytes pass and 524,289 do not.
  if (static_cast<std::int64_t>(data->bytes.size()) > limits.payloadBytes) {
    return rejected;
  }
  const auto json = parseJson(data->bytes);
  if (!json) {
    return rejected;
  }
  auto envelope = PersistedEnvelope::fromJson(*json);
  if (!envelope || envelope->schemaVersion != currentSchemaVersion) {
    return rejected;
  }
  return {{currentSchemaVersion, keptSavedFilters(std::move(envelope->savedFilters), limits),
           keptRecentSearches(std::move(envelope->recentSearches), limits)},
          std::nullopt};
}

}  // namespace quorrel
