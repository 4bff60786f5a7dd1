#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Quorrel/search/RecentInvestigationSearch.h"
#include "Quorrel/search/SavedInvestigationFilter.h"

namespace quorrel {

// The encoded texts of the records the filter store last wrote, so that a write encodes only
// the records that changed: near the payload limit, encoding every record again costs more than
// all the rest of a write. An entry serves only a record equal to the one it was made from, so a
// list changed by any road still encodes exactly.
class InvestigationFilterRecordCache {
 public:
  // The record's JSON text (storeEncodedJson), or nothing when it cannot be encoded.
  std::optional<std::string> savedJson(const SavedInvestigationFilter& record) const;
  std::optional<std::string> recentJson(const RecentInvestigationSearch& search) const;
  // The search's canonical recent key, or nothing when it cannot be encoded.
  std::optional<std::string> recentKey(const RecentInvestigationSearch& search) const;

  // Remembers these records with their texts, in place of the ones remembered before.
  void keep(const std::vector<SavedInvestigationFilter>& saved, std::vector<std::string> savedTexts,
            const std::vector<RecentInvestigationSearch>& recents, std::vector<std::string> recentTexts);

 private:
  struct Recent {
    RecentInvestigationSearch search;
    std::string json;
    std::string key;
  };
  const Recent* findRecent(const RecentInvestigationSearch& search) const;

  std::unordered_map<std::string, std::pair<SavedInvestigationFilter, std::string>> savedByID_;
  std::vector<Recent> recents_;
};

}  // namespace quorrel
