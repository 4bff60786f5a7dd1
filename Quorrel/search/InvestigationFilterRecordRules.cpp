/*
 * Defines when names clash, which filters are valid, how records are encoded and in what order
 * they are kept. The naming functions expect a name already trimmed, so trimmedFilterName() comes
 * first. Both sorts work from keys computed beforehand, since folding or encoding inside each
 * comparison would repeat that work many times.
 */
#include "Quorrel/search/InvestigationFilterRecordRules.h"

#include <algorithm>
#include <numeric>
#include <tuple>

#include "core/analysis/query/records/InvestigationQuery.h"
#include "platform/text/UnicodeText.h"

namespace quorrel {

std::string_view trimmedFilterName(std::string_view name) { return trimmingWhitespaceAndNewlines(name); }

std::size_t filterNameLength(std::string_view trimmedName) { return graphemeCount(trimmedName); }

std::string foldedFilterName(std::string_view trimmedName) {
  return matchingForm(trimmedName, CaseSensitivity::insensitive);
}

bool isValidInvestigationFilter(const InvestigationFilter& filter) {
  InvestigationQuery query;  // schema 1, the whole scan, largest first, 1,000 results
  query.include = filter;
  return query.validationErrors().empty();
}

std::optional<std::string> storeEncodedJson(const nlohmann::json& json) {
  try {
    // The strict handler throws on invalid UTF-8 instead of replacing the bytes, so a damaged
    // string is reported to the caller and never stored altered.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

std::optional<std::string> canonicalRecentKey(const InvestigationFilter& filter, InvestigationFilterMode mode) {
  // The time of use is left out, so running the same search again gives the same key; the same
  // filter under another mode gives a different one.
  return storeEncodedJson({{"filter", filter.toJson()}, {"mode", rawValue(mode)}});
}

namespace {

using NameOrderKey = std::tuple<std::string, std::string, std::string>;

NameOrderKey nameOrderKey(const SavedInvestigationFilter& filter) {
  // The tuple compares from left to right: the composed name decides only between names that fold
  // alike, and the id only between names equal in both forms.
  return {foldedFilterName(filter.name), matchingForm(filter.name, CaseSensitivity::sensitive), filter.id.text()};
}

}  // namespace

bool precedesInNameOrder(const SavedInvestigationFilter& left, const SavedInvestigationFilter& right) {
  return nameOrderKey(left) < nameOrderKey(right);
}

void sortIntoNameOrder(std::vector<SavedInvestigationFilter>& filters) {
  std::vector<NameOrderKey> keys;
  keys.reserve(filters.size());
  std::ranges::transform(filters, std::back_inserter(keys), nameOrderKey);
  std::vector<std::size_t> order(filters.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Indices are sorted instead of records, so the keys stay in step with the filters they were
  // made from.
  std::ranges::stable_sort(order, [&keys](std::size_t left, std::size_t right) { return keys[left] < keys[right]; });
  std::vector<SavedInvestigationFilter> sorted;
  sorted.reserve(filters.size());
  for (const std::size_t index : order) {
    // `order` holds each index once, so no record is moved from twice.
    sorted.push_back(std::move(filters[index]));
  }
  filters = std::move(sorted);
}

void sortIntoRecentOrder(std::vector<KeyedRecentSearch>& searches) {
  std::ranges::stable_sort(searches, [](const KeyedRecentSearch& left, const KeyedRecentSearch& right) {
    if (left.search.lastUsedAt != right.search.lastUsedAt) {
      return left.search.lastUsedAt > right.search.lastUsedAt;
    }
    return left.key < right.key;  // bytes; a prefix first
  });
}

}  // namespace quorrel
