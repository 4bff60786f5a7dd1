/*
 * Serves the JSON texts and recent keys remembered from the last keep(), and encodes afresh
 * whatever it does not hold. Saved records are looked up by id and then compared whole; recent
 * searches, which have no id, are found by a linear search. Lookups never add entries, so only
 * keep() changes what is remembered.
 */
#include "Quorrel/search/InvestigationFilterRecordCache.h"

#include <algorithm>

#include "Quorrel/search/InvestigationFilterRecordRules.h"

namespace quorrel {

std::optional<std::string> InvestigationFilterRecordCache::savedJson(const SavedInvestigationFilter& record) const {
  const auto found = savedByID_.find(record.id.text());
  // The id alone is not enough: an updated record keeps its id, and the old text would then be
  // written for it.
  if (found != savedByID_.end() && found->second.first == record) {
    return found->second.second;
  }
  return storeEncodedJson(record.toJson());
}

std::optional<std::string> InvestigationFilterRecordCache::recentJson(const RecentInvestigationSearch& search) const {
  if (const Recent* cached = findRecent(search)) {
    return cached->json;
  }
  return storeEncodedJson(search.toJson());
}

std::optional<std::string> InvestigationFilterRecordCache::recentKey(const RecentInvestigationSearch& search) const {
  if (const Recent* cached = findRecent(search)) {
    return cached->key;
  }
  return canonicalRecentKey(search.filter, search.mode);
}

void InvestigationFilterRecordCache::keep(const std::vector<SavedInvestigationFilter>& saved,
                                          std::vector<std::string> savedTexts,
                                          const std::vector<RecentInvestigationSearch>& recents,
                                          std::vector<std::string> recentTexts) {
  decltype(savedByID_) keptSaved;
  for (std::size_t index = 0; index < saved.size(); ++index) {
    // Texts pair with records by position, so each text list must be at least as long as its
    // record list.
    keptSaved.insert_or_assign(saved[index].id.text(), std::pair(saved[index], std::move(savedTexts[index])));
  }
  std::vector<Recent> keptRecents;
  for (std::size_t index = 0; index < recents.size(); ++index) {
    // A key that cannot be encoded never reaches a write: ordering the list needed it.
    keptRecents.push_back({recents[index], std::move(recentTexts[index]), recentKey(recents[index]).value_or("")});
  }
  // Both lists are replaced only now because recentKey() above still draws on the old recents_ for
  // searches that carry over.
  savedByID_ = std::move(keptSaved);
  recents_ = std::move(keptRecents);
}

// The pointer leads into recents_ and lasts only until the next keep().
const InvestigationFilterRecordCache::Recent* InvestigationFilterRecordCache::findRecent(
    const RecentInvestigationSearch& search) const {
  const auto found = std::ranges::find(recents_, search, &Recent::search);
  return found == recents_.end() ? nullptr : &*found;
}

}  // namespace quorrel
