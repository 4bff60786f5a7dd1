#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/search/InvestigationFilterRecordCache.h"
#include "Quorrel/search/InvestigationFilterRecordRules.h"
#include "Quorrel/search/InvestigationFilterStoreError.h"
#include "Quorrel/search/InvestigationFilterStoreLimits.h"
#include "Quorrel/search/RecentInvestigationSearch.h"
#include "Quorrel/search/SavedInvestigationFilter.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/observation/Published.h"
#include "platform/random/Uuid.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// The saved filters and recent searches that every viewer window of the process shares: one
// store, handed to each window's model, which mirrors both lists through their subscriptions.
// Main queue only.
//
// Both lists live in one JSON record under `storageKey` of the user defaults, read once when
// the store is made. Every change is checked whole first, then the whole record is written, then
// both lists are published: an operation that fails leaves the stored bytes and the lists as
// they were. A stored value the loader has to drop whole (damaged, too large, of a newer schema)
// is copied once to `rejectedStorageKey` before the first write replaces it, so nothing the user
// saved disappears unseen.
class InvestigationFilterStore {
 public:
  using Error = InvestigationFilterStoreError;
  using ErrorCode = InvestigationFilterStoreErrorCode;
  using Limits = InvestigationFilterStoreLimits;

  static constexpr std::string_view storageKey = "quorrel.investigationFilters.v1";
  static constexpr std::string_view rejectedStorageKey = "quorrel.investigationFilters.v1.rejected";
  static constexpr std::int64_t currentSchemaVersion = 1;

  // The stored record: {"recentSearches", "savedFilters", "schemaVersion"}.
  struct PersistedEnvelope {
    std::int64_t schemaVersion = currentSchemaVersion;
    std::vector<SavedInvestigationFilter> savedFilters;       // in name order
    std::vector<RecentInvestigationSearch> recentSearches;  // newest first

    static JsonResult<PersistedEnvelope> fromJson(const nlohmann::json& json);
    friend bool operator==(const PersistedEnvelope&, const PersistedEnvelope&) = default;
  };

  // What the loader made of the stored value: clean lists, and the bytes of a value it dropped whole.
  struct PersistedLoad {
    PersistedEnvelope envelope;
    std::optional<std::string> rejectedBytes;
  };

  // Reads the stored value into two clean lists: never fails, never writes. A value that is absent,
  // not data, above the payload limit, undecodable or of another schema gives empty lists; a
  // record that breaks a rule is dropped (of clashing names the latest updated survives; of equal
  // searches the newest).
  static PersistedLoad loadPersisted(const UserDefaults& defaults, const Limits& limits);

  // A store over `defaults` (one in memory only when none is given), holding what it stored.
  explicit InvestigationFilterStore(std::shared_ptr<UserDefaults> userDefaults = nullptr);
  InvestigationFilterStore(const InvestigationFilterStore&) = delete;
  InvestigationFilterStore& operator=(const InvestigationFilterStore&) = delete;

  // Each returns the stored record or does nothing and says why.
  std::expected<SavedInvestigationFilter, Error> saveFilter(std::string_view name, const InvestigationFilter& filter,
                                                            InvestigationFilterMode mode);
  std::expected<SavedInvestigationFilter, Error> updateFilter(const Uuid& id, std::string_view name,
                                                              const InvestigationFilter& filter,
                                                              InvestigationFilterMode mode);
  // The saved filter under a new name, its filter and mode as they were.
  std::expected<SavedInvestigationFilter, Error> renameFilter(const Uuid& id, std::string_view name);
  std::expected<void, Error> deleteFilter(const Uuid& id);
  // Moves the search to the front with the clock's time, replacing an equal one; the oldest
  // beyond the limit drop out.
  std::expected<void, Error> recordRecentSearch(const InvestigationFilter& filter, InvestigationFilterMode mode);
  std::expected<void, Error> clearRecentSearches();

  // The checks of the operations above, for callers that run their steps (a rename).
  // The trimmed name, unless empty, too long, or clashing with another saved filter's name.
  std::expected<std::string, Error> validatedName(std::string_view name, std::optional<Uuid> excludingID) const;
  std::expected<void, Error> validateFilter(const InvestigationFilter& filter) const;
  std::expected<void, Error> checkRecordSize(const SavedInvestigationFilter& record) const;
  std::expected<void, Error> checkRecordSize(const RecentInvestigationSearch& search) const;
  // Orders both lists, keeps the newest recent searches within the limit, writes the record and
  // publishes the lists. Checks nothing of the saved filters but the record's size.
  std::expected<void, Error> persist(std::vector<SavedInvestigationFilter> newSavedFilters,
                                     std::vector<RecentInvestigationSearch> newRecentSearches);

  ObjectWillChange objectWillChange;
  Published<std::vector<SavedInvestigationFilter>> savedFilters;      // in name order
  Published<std::vector<RecentInvestigationSearch>> recentSearches;  // most recent first

  const std::shared_ptr<UserDefaults> defaults;
  // Seams for tests: the time stamped on records (read once per operation) and new identifiers.
  std::function<Timestamp()> clock = currentTimestamp;
  std::function<Uuid()> uuidGenerator = Uuid::random;
  const Limits limits;

 private:
  struct OpenedDefaults {
    std::shared_ptr<UserDefaults> defaults;
    PersistedLoad loaded;
  };
  static OpenedDefaults openDefaults(std::shared_ptr<UserDefaults> userDefaults);
  explicit InvestigationFilterStore(OpenedDefaults opened);

  std::expected<Uuid, Error> makeUniqueIdentifier() const;
  std::expected<std::string, Error> encodeRecord(const nlohmann::json& record) const;
  std::expected<void, Error> checkEncodedSize(const nlohmann::json& record) const;
  // Sorted into recent order and cut to the limit.
  std::vector<RecentInvestigationSearch> newestWithinLimit(std::vector<KeyedRecentSearch> searches) const;
  std::expected<void, Error> persistOrdered(std::vector<SavedInvestigationFilter> newSavedFilters,
                                            std::vector<RecentInvestigationSearch> orderedRecentSearches);
  Error error(ErrorCode code) const { return Error::make(code, limits); }

  std::optional<std::string> rejectedBytes_;  // copied aside at the first write, then forgotten
  InvestigationFilterRecordCache encoded_;
};

}  // namespace quorrel
