/*
 * Keeps the saved filters and recent searches in memory and writes both, as one JSON envelope, to
 * user defaults on each change. Every changing method validates first, builds new lists beside the
 * current ones and passes them to persistOrdered(), the only place that writes defaults and
 * replaces the lists. A refused change therefore leaves the lists and the stored envelope as they
 * were. The record cache spares unchanged records from being encoded again.
 */
#include "Quorrel/search/InvestigationFilterStore.h"

#include <algorithm>

#include "Quorrel/search/InvestigationFilterRecordRules.h"
#include "Quorrel/search/ReferenceDateSeconds.h"

namespace quorrel {

InvestigationFilterStore::OpenedDefaults InvestigationFilterStore::openDefaults(
    std::shared_ptr<UserDefaults> userDefaults) {
  // Without defaults from the caller, the store opens its own domain.
  if (userDefaults == nullptr) {
    userDefaults = UserDefaults::open("ca.norrick.Quorrel.investigationFilters", UserDefaultsStorage{});
  }
  // The load runs before the store exists, so it uses default Limits rather than the store's own
  // `limits`.
  PersistedLoad loaded = loadPersisted(*userDefaults, Limits{});
  return {std::move(userDefaults), std::move(loaded)};
}

InvestigationFilterStore::InvestigationFilterStore(std::shared_ptr<UserDefaults> userDefaults)
    : InvestigationFilterStore(openDefaults(std::move(userDefaults))) {}

// Takes everything from one load, so that the lists and the rejected bytes describe the same
// stored state.
InvestigationFilterStore::InvestigationFilterStore(OpenedDefaults opened)
    : savedFilters(objectWillChange, std::move(opened.loaded.envelope.savedFilters)),
      recentSearches(objectWillChange, std::move(opened.loaded.envelope.recentSearches)),
      defaults(std::move(opened.defaults)),
      rejectedBytes_(std::move(opened.loaded.rejectedBytes)) {}

std::expected<SavedInvestigationFilter, InvestigationFilterStoreError> InvestigationFilterStore::saveFilter(
    std::string_view name, const InvestigationFilter& filter, InvestigationFilterMode mode) {
  auto trimmed = validatedName(name, std::nullopt);
  if (!trimmed) {
    return std::unexpected(trimmed.error());
  }
  if (auto valid = validateFilter(filter); !valid) {
    return std::unexpected(valid.error());
  }
  // Reaching the limit already refuses: with savedCount filters stored, one more would exceed it.
  if (static_cast<std::int64_t>(savedFilters->size()) >= limits.savedCount) {
    return std::unexpected(error(ErrorCode::savedFilterLimitReached));
  }
  const Timestamp now = storableTimestamp(clock());
  const auto id = makeUniqueIdentifier();
  if (!id) {
    return std::unexpected(id.error());
  }
  // A new record carries one reading of the clock as both its creation and its update time.
  SavedInvestigationFilter record{*id, std::move(*trimmed), filter, mode, now, now};
  if (auto fits = checkRecordSize(record); !fits) {
    return std::unexpected(fits.error());
  }
  // The change is made on a copy, because persistOrdered() may still refuse it for its total size.
  std::vector<SavedInvestigationFilter> saved = *savedFilters;
  saved.push_back(record);
  if (auto written = persistOrdered(std::move(saved), *recentSearches); !written) {
    return std::unexpected(written.error());
  }
  return record;
}

std::expected<SavedInvestigationFilter, InvestigationFilterStoreError> InvestigationFilterStore::renameFilter(
    const Uuid& id, std::string_view name) {
  const auto found = std::ranges::find(*savedFilters, id, &SavedInvestigationFilter::id);
  if (found == savedFilters->end()) {
    return std::unexpected(error(ErrorCode::savedFilterNotFound));
  }
  // A copy, so that the filter and mode handed on do not depend on the list that updateFilter()
  // replaces. A rename takes the full update path and so also renews updatedAt.
  const SavedInvestigationFilter saved = *found;
  return updateFilter(id, name, saved.filter, saved.mode);
}

std::expected<SavedInvestigationFilter, InvestigationFilterStoreError> InvestigationFilterStore::updateFilter(
    const Uuid& id, std::string_view name, const InvestigationFilter& filter, InvestigationFilterMode mode) {
  const auto found = std::ranges::find(*savedFilters, id, &SavedInvestigationFilter::id);
  if (found == savedFilters->end()) {
    return std::unexpected(error(ErrorCode::savedFilterNotFound));
  }
  // Passing the id leaves this record out of the clash test, so it can keep its name or change
  // only its case.
  auto trimmed = validatedName(name, id);
  if (!trimmed) {
    return std::unexpected(trimmed.error());
  }
  if (auto valid = validateFilter(filter); !valid) {
    return std::unexpected(valid.error());
  }
  const Timestamp now = storableTimestamp(clock());
  // The creation time carries over. No count check is needed, since the list does not grow.
  SavedInvestigationFilter record{id, std::move(*trimmed), filter, mode, found->createdAt, now};
  if (auto fits = checkRecordSize(record); !fits) {
    return std::unexpected(fits.error());
  }
  std::vector<SavedInvestigationFilter> saved = *savedFilters;
  // The copy has the same order as the current list, so the position found there still fits.
  // persistOrdered() then moves the record to where its new name belongs.
  saved[static_cast<std::size_t>(found - savedFilters->begin())] = record;
  if (auto written = persistOrdered(std::move(saved), *recentSearches); !written) {
    return std::unexpected(written.error());
  }
  return record;
}

std::expected<void, InvestigationFilterStoreError> InvestigationFilterStore::deleteFilter(const Uuid& id) {
  // An unknown id is an error and causes no write.
  if (std::ranges::find(*savedFilters, id, &SavedInvestigationFilter::id) == savedFilters->end()) {
    return std::unexpected(error(ErrorCode::savedFilterNotFound));
  }
  std::vector<SavedInvestigationFilter> remaining;
  std::ranges::copy_if(*savedFilters, std::back_inserter(remaining),
                       [&id](const SavedInvestigationFilter& saved) { return saved.id != id; });
  return persistOrdered(std::move(remaining), *recentSearches);
}

std::expected<void, InvestigationFilterStoreError> InvestigationFilterStore::recordRecentSearch(
    const InvestigationFilter& filter, InvestigationFilterMode mode) {
  if (auto valid = validateFilter(filter); !valid) {
    return valid;
  }
  RecentInvestigationSearch search{filter, mode, storableTimestamp(clock())};
  if (auto fits = checkRecordSize(search); !fits) {
    return fits;
  }
  std::optional<std::string> key = canonicalRecentKey(filter, mode);
  if (!key) {
    return std::unexpected(error(ErrorCode::encodingFailed));
  }
  std::vector<KeyedRecentSearch> kept;
  for (const RecentInvestigationSearch& recent : *recentSearches) {
    std::optional<std::string> recentKey = encoded_.recentKey(recent);
    if (!recentKey) {
      return std::unexpected(error(ErrorCode::encodingFailed));
    }
    // An earlier run of the same filter and mode is dropped, so the search moves to its new time
    // instead of appearing twice.
    if (*recentKey != *key) {
      kept.push_back({recent, std::move(*recentKey)});
    }
  }
  kept.push_back({std::move(search), std::move(*key)});
  // The limit is applied after the new search has joined, so in a full list the last in recent
  // order falls out.
  return persistOrdered(*savedFilters, newestWithinLimit(std::move(kept)));
}

std::expected<void, InvestigationFilterStoreError> InvestigationFilterStore::clearRecentSearches() {
  // Saved filters are passed along unchanged because each write replaces the whole envelope.
  return persistOrdered(*savedFilters, {});
}

std::expected<std::string, InvestigationFilterStoreError> InvestigationFilterStore::validatedName(
    std::string_view name, std::optional<Uuid> excludingID) const {
  const std::string_view trimmed = trimmedFilterName(name);
  if (trimmed.empty()) {
    return std::unexpected(error(ErrorCode::emptyName));
  }
  // The length counts user-perceived characters, not bytes, and a name of exactly nameLength is
  // accepted.
  if (static_cast<std::int64_t>(filterNameLength(trimmed)) > limits.nameLength) {
    return std::unexpected(error(ErrorCode::nameTooLong));
  }
  const std::string folded = foldedFilterName(trimmed);
  for (const SavedInvestigationFilter& saved : *savedFilters) {
    // Without an excluded id the optional is empty and unequal to every id, so all saved names are
    // compared.
    if (saved.id != excludingID && foldedFilterName(saved.name) == folded) {
      return std::unexpected(error(ErrorCode::duplicateName));
    }
  }
  // `trimmed` is only a view into the caller's text, so the result gets its own string.
  return std::string(trimmed);
}

std::expected<void, InvestigationFilterStoreError> InvestigationFilterStore::validateFilter(
    const InvestigationFilter& filter) const {
  if (!isValidInvestigationFilter(filter)) {
    return std::unexpected(error(ErrorCode::invalidFilter));
  }
  return {};
}

std::expected<void, InvestigationFilterStoreError> InvestigationFilterStore::checkRecordSize(
    const SavedInvestigationFilter& record) const {
  return checkEncodedSize(record.toJson());
}

std::expected<void, InvestigationFilterStoreError> InvestigationFilterStore::checkRecordSize(
    const RecentInvestigationSearch& search) const {
  return checkEncodedSize(search.toJson());
}

// Accepts recent searches in any order and brings them into order and under the limit. Searches
// with equal keys are not merged here; recordRecentSearch() does that for its own list.
std::expected<void, InvestigationFilterStoreError> InvestigationFilterStore::persist(
    std::vector<SavedInvestigationFilter> newSavedFilters, std::vector<RecentInvestigationSearch> newRecentSearches) {
  std::vector<KeyedRecentSearch> keyed;
  for (RecentInvestigationSearch& search : newRecentSearches) {
    // The key is taken before the search is moved into the entry below.
    std::optional<std::string> key = encoded_.recentKey(search);
    if (!key) {
      return std::unexpected(error(ErrorCode::encodingFailed));
    }
    keyed.push_back({std::move(search), std::move(*key)});
  }
  return persistOrdered(std::move(newSavedFilters), newestWithinLimit(std::move(keyed)));
}

std::vector<RecentInvestigationSearch> InvestigationFilterStore::newestWithinLimit(
    std::vector<KeyedRecentSearch> searches) const {
  // Sorting has to come before the cut, otherwise the searches dropped would not be the oldest.
  sortIntoRecentOrder(searches);
  std::vector<RecentInvestigationSearch> newest;
  for (KeyedRecentSearch& entry : searches) {
    // Testing before adding means that a limit of zero gives an empty list.
    if (static_cast<std::int64_t>(newest.size()) >= limits.recentCount) {
      break;
    }
    newest.push_back(std::move(entry.search));
  }
  return newest;
}

std::expected<Uuid, InvestigationFilterStoreError> InvestigationFilterStore::makeUniqueIdentifier() const {
  // The bound on draws turns a generator that keeps repeating taken ids into an error instead of
  // an endless loop.
  constexpr int kIdentifierDraws = 16;
  for (int draw = 0; draw < kIdentifierDraws; ++draw) {
    const Uuid id = uuidGenerator();
    if (std::ranges::find(*savedFilters, id, &SavedInvestigationFilter::id) == savedFilters->end()) {
      return id;
    }
  }
  return std::unexpected(error(ErrorCode::identifierGenerationFailed));
}

std::expected<void, InvestigationFilterStoreError> InvestigationFilterStore::checkEncodedSize(
    const nlohmann::json& record) const {
  const auto encoded = encodeRecord(record);
  if (!encoded) {
    return std::unexpected(encoded.error());
  }
  // The size is that of the encoded text in bytes, and a record of exactly recordBytes passes.
  if (static_cast<std::int64_t>(encoded->size()) > limits.recordBytes) {
    return std::unexpected(error(ErrorCode::recordTooLarge));
  }
  return {};
}

std::expected<std::string, InvestigationFilterStoreError> InvestigationFilterStore::encodeRecord(
    const nlohmann::json& record) const {
  std::optional<std::string> encoded = storeEncodedJson(record);
  if (!encoded) {
    return std::unexpected(error(ErrorCode::encodingFailed));
  }
  return std::move(*encoded);
}

namespace {

// A JSON array of already encoded elements, as the store encoder would write it.
void appendEncodedArray(std::string& text, const std::vector<std::string>& elements) {
  text += '[';
  for (std::size_t index = 0; index < elements.size(); ++index) {
    // The comma goes before every element but the first, so no elements give "[]" and two give
    // "[a,b]".
    text += index == 0 ? "" : ",";
    text += elements[index];
  }
  text += ']';
}

// Each record's text, or nothing when one cannot be encoded.
template <typename Record, typename Encode>
std::optional<std::vector<std::string>> encodedRecords(const std::vector<Record>& records, const Encode& encode) {
  // Texts come out in the order of the records, which the cache relies on when it pairs them by
  // position.
  std::vector<std::string> texts;
  texts.reserve(records.size());
  for (const Record& record : records) {
    std::optional<std::string> text = encode(record);
    if (!text) {
      return std::nullopt;
    }
    texts.push_back(std::move(*text));
  }
  return texts;
}

}  // namespace

// Sorts the saved filters itself but takes the recent searches as given: callers must already have
// ordered and limited them.
std::expected<void, InvestigationFilterStoreError> InvestigationFilterStore::persistOrdered(
    std::vector<SavedInvestigationFilter> newSavedFilters, std::vector<RecentInvestigationSearch> orderedRecentSearches) {
  sortIntoNameOrder(newSavedFilters);
  // Encoding goes through the cache, so after a rename only the renamed record is encoded here.
  // The first write after opening finds the cache empty and encodes everything.
  auto savedTexts = encodedRecords(newSavedFilters, [this](const auto& record) { return encoded_.savedJson(record); });
  auto recentTexts =
      encodedRecords(orderedRecentSearches, [this](const auto& search) { return encoded_.recentJson(search); });
  if (!savedTexts || !recentTexts) {
    return std::unexpected(error(ErrorCode::encodingFailed));
  }
  // The envelope's keys in sorted order, compact, as the store encoder writes a whole object.
  std::string envelope = "{\"recentSearches\":";
  appendEncodedArray(envelope, *recentTexts);
  envelope += ",\"savedFilters\":";
  appendEncodedArray(envelope, *savedTexts);
  envelope += ",\"schemaVersion\":" + std::to_string(currentSchemaVersion) + "}";
  // The last check that can refuse the change; nothing has been stored or replaced up to this
  // point.
  if (static_cast<std::int64_t>(envelope.size()) > limits.payloadBytes) {
    return std::unexpected(error(ErrorCode::payloadTooLarge));
  }
  // Bytes the load rejected are set aside under their own key before the new envelope is stored.
  // The reset makes this happen once; after a refused change they stay held for the next write.
  if (rejectedBytes_) {
    defaults->set(rejectedStorageKey, DefaultsData{std::move(*rejectedBytes_)});
    rejectedBytes_.reset();
  }
  defaults->set(storageKey, DefaultsData{std::move(envelope)});
  // The cache must copy the lists before the two moves below empty them.
  encoded_.keep(newSavedFilters, std::move(*savedTexts), orderedRecentSearches, std::move(*recentTexts));
  savedFilters = std::move(newSavedFilters);
  recentSearches = std::move(orderedRecentSearches);
  return {};
}

}  // namespace quorrel
