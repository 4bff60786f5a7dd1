#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/search/InvestigationFilterMode.h"
#include "Quorrel/search/RecentInvestigationSearch.h"
#include "Quorrel/search/SavedInvestigationFilter.h"
#include "core/analysis/query/records/InvestigationFilter.h"

namespace quorrel {

// The rules the saved-filters loader and the store share, so that what one writes the other
// reads back unchanged.

// A name as stored: without white space and line breaks at either end.
std::string_view trimmedFilterName(std::string_view name);
// User-perceived characters of a trimmed name.
std::size_t filterNameLength(std::string_view trimmedName);
// Two names clash when these are equal: composed (NFC) and case-folded; accents and widths count.
std::string foldedFilterName(std::string_view trimmedName);

// Whether a query over the whole scan with this include filter would pass validation.
bool isValidInvestigationFilter(const InvestigationFilter& filter);

// The record's one JSON writer: compact, keys sorted, "/" and characters beyond ASCII written as
// they are. Nothing when a string in it is not UTF-8.
std::optional<std::string> storeEncodedJson(const nlohmann::json& json);

// What makes two recent searches the same: the encoded pair of filter and mode. Operands in
// another order make another key.
std::optional<std::string> canonicalRecentKey(const InvestigationFilter& filter, InvestigationFilterMode mode);

// Name order: folded names, then the composed names, then the ids' text. Stable.
bool precedesInNameOrder(const SavedInvestigationFilter& left, const SavedInvestigationFilter& right);
void sortIntoNameOrder(std::vector<SavedInvestigationFilter>& filters);

// A recent search with its canonical key, computed once.
struct KeyedRecentSearch {
  RecentInvestigationSearch search;
  std::string key;
};
// Recent order: newest first, equal times by key bytes. Stable.
void sortIntoRecentOrder(std::vector<KeyedRecentSearch>& searches);

}  // namespace quorrel
