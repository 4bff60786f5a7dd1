/*
 * Exercises a store of saved filters and recent searches that lives as one JSON value in
 * UserDefaults. The tests work from two sides: some place hand-built envelopes under the storage
 * key and check what the loader keeps, others change a store through its methods and compare the
 * published lists with a fresh load of the stored bytes. Clock and identifier generator are
 * replaced with counters or constants, so times, ids and encoded sizes can be predicted. Limits
 * are tested on both sides of the boundary, and refused changes are checked to leave bytes, lists
 * and subscribers untouched.
 */
#include "Quorrel/search/InvestigationFilterStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Quorrel/search/InvestigationFilterRecordRules.h"
#include "Quorrel/search/ReferenceDateSeconds.h"
#include "platform/paths/ProductDirectory.h"
#include "tests/Quorrel/preferences/SettingsTestSupport.h"
#include "tests/Quorrel/search/SearchTestSupport.h"

namespace quorrel {
namespace {

using Store = InvestigationFilterStore;
using Code = InvestigationFilterStoreErrorCode;
using Mode = InvestigationFilterMode;
using testing::atUnixSeconds;
using testing::textFilter;

// The fixture's clock adds its reading count to this base, so the first reading is 1,800,000,001.
constexpr std::int64_t kStoreClockStart = 1'800'000'000;

// Only the last byte carries the number, so at most 256 ids differ. A larger count passed in from
// an int wraps: 257 gives the same id as 1.
Uuid numberedUuid(std::uint8_t number) {
  Uuid id;
  id.bytes[15] = number;
  return id;
}

// The creation time is fixed while the update time is the caller's, often a small number such as
// 10. Such a record is updated before it was created, and the loader tests depend on that being
// accepted.
SavedInvestigationFilter savedRecord(std::string name, std::uint8_t number, std::int64_t updatedSeconds,
                                     InvestigationFilter filter = textFilter("x")) {
  return {numberedUuid(number), std::move(name), std::move(filter), Mode::includeMatches,
          atUnixSeconds(kStoreClockStart), atUnixSeconds(updatedSeconds)};
}

std::vector<std::string> namesOf(const std::vector<SavedInvestigationFilter>& filters) {
  std::vector<std::string> names;
  for (const SavedInvestigationFilter& filter : filters) {
    names.push_back(filter.name);
  }
  return names;
}

// Serialises the records directly instead of going through a store, so a test can store
// duplicates, invalid filters, overlong names or another schema version, none of which the store's
// own methods would write.
std::string envelopeText(const std::vector<SavedInvestigationFilter>& saved,
                         const std::vector<RecentInvestigationSearch>& recent, std::int64_t schemaVersion = 1) {
  nlohmann::json savedJson = nlohmann::json::array();
  for (const auto& filter : saved) {
    savedJson.push_back(filter.toJson());
  }
  nlohmann::json recentJson = nlohmann::json::array();
  for (const auto& search : recent) {
    recentJson.push_back(search.toJson());
  }
  return nlohmann::json{{"schemaVersion", schemaVersion}, {"savedFilters", savedJson}, {"recentSearches", recentJson}}
      .dump();
}

// A store over a settings folder of its own, whose clock moves one second per reading and whose
// identifiers are numbered from 1.
class InvestigationFilterStoreTest : public ::testing::Test {
 protected:
  // The constructor reads the value already under the storage key, so a test that wants a prepared
  // value must put it there first. Both counters belong to the fixture, which means a second store
  // made in the same test would carry on numbering where the first stopped. Tests may replace
  // either function afterwards.
  std::unique_ptr<Store> makeStore() {
    auto store = std::make_unique<Store>(defaults);
    store->clock = [this] { return atUnixSeconds(kStoreClockStart + ++clockReadings); };
    store->uuidGenerator = [this] { return numberedUuid(++uuidDraws); };
    return store;
  }

  // An absent value and a value of another type both give nullopt; the two cases can't be told
  // apart here.
  std::optional<std::string> storedBytes() const {
    const auto value = defaults->object(Store::storageKey);
    const DefaultsData* data = value ? value->dataValue() : nullptr;
    return data ? std::optional(data->bytes) : std::nullopt;
  }

  // Bypasses every check of the store class. A local variable named store hides this helper, so a
  // test using both has to call it before declaring the local.
  void store(DefaultsValue value) { defaults->set(Store::storageKey, std::move(value)); }

  // Decodes the stored value afresh rather than asking a store for its lists. Comparing the result
  // with a store's lists therefore shows that what was published is also what was written.
  Store::PersistedEnvelope loaded() const { return Store::loadPersisted(*defaults, Store::Limits{}).envelope; }

  // Must stay declared before defaults, whose initialiser calls open() on it. Members are
  // destroyed in reverse, so the fixture also lets go of defaults before the folder goes away.
  testing::SettingsFolder folder;
  std::shared_ptr<UserDefaults> defaults = folder.open();
  int clockReadings = 0;
  int uuidDraws = 0;
};

TEST_F(InvestigationFilterStoreTest, LoaderDropsWholeValuesItCannotTrust) {
  const std::string valid = envelopeText({savedRecord("a", 1, 10)}, {{textFilter("r"), Mode::excludeMatches, {}}});
  struct Case {
    const char* name;
    // Nothing here means that the key is to be removed before loading.
    std::optional<DefaultsValue> stored;
    std::size_t savedCount;
    std::size_t recentCount;
    // Whether the loader hands back the raw bytes of a value it refused. An absent value or one
    // that is not data yields an empty envelope without being reported as rejected.
    bool rejected;
  };
  // The size cases append spaces, which JSON permits after the closing brace, so the content stays
  // valid and only the length varies. Padded to 524,288 bytes the envelope loads; with one more
  // space it is rejected, which shows that the limit applies to the raw bytes.
  const Case cases[] = {
      {"absent", std::nullopt, 0, 0, false},
      {"a string, not data", DefaultsValue(valid), 0, 0, false},
      {"valid", DefaultsValue(DefaultsData{valid}), 1, 1, false},
      {"exactly the payload limit", DefaultsValue(DefaultsData{valid + std::string(524'288 - valid.size(), ' ')}), 1, 1,
       false},
      {"one byte beyond", DefaultsValue(DefaultsData{valid + std::string(524'289 - valid.size(), ' ')}), 0, 0, true},
      {"not JSON", DefaultsValue(DefaultsData{"{\"savedFilters\": ["}), 0, 0, true},
      {"schema 2", DefaultsValue(DefaultsData{envelopeText({savedRecord("a", 1, 10)}, {}, 2)}), 0, 0, true},
      {"one bad mode",
       DefaultsValue(DefaultsData{[&] {
         nlohmann::json envelope = nlohmann::json::parse(valid);
         // The known spelling is "includeMatches". One record that can't be decoded rejects the
         // whole envelope, including the intact recent search next to it. A record that decodes
         // but breaks a rule is dropped alone, as the next test shows.
         envelope["savedFilters"][0]["mode"] = "include";
         return envelope.dump();
       }()}),
       0, 0, true},
      {"a missing field",
       DefaultsValue(DefaultsData{[&] {
         nlohmann::json envelope = nlohmann::json::parse(valid);
         envelope["recentSearches"][0].erase("lastUsedAt");
         return envelope.dump();
       }()}),
       0, 0, true},
  };
  for (const Case& c : cases) {
    if (c.stored) {
      store(*c.stored);
    } else {
      // The cases share one UserDefaults, so without the removal a value stored by an earlier case
      // would still be found.
      defaults->remove(Store::storageKey);
    }
    const Store::PersistedLoad load = Store::loadPersisted(*defaults, Store::Limits{});
    // Holds for rejected values too: the schema 2 case comes back as an empty envelope of version
    // 1, not with the version it was stored with.
    EXPECT_EQ(load.envelope.schemaVersion, 1) << c.name;
    EXPECT_EQ(load.envelope.savedFilters.size(), c.savedCount) << c.name;
    EXPECT_EQ(load.envelope.recentSearches.size(), c.recentCount) << c.name;
    EXPECT_EQ(load.rejectedBytes.has_value(), c.rejected) << c.name;
  }
}

TEST_F(InvestigationFilterStoreTest, LoaderKeepsTheNewestValidRecordsInTheirOrder) {
  struct Case {
    const char* name;
    std::vector<SavedInvestigationFilter> saved;
    std::vector<std::string> names;
  };
  std::vector<SavedInvestigationFilter> many;
  for (int index = 0; index < 120; ++index) {
    // Names count down while update times count up, so age and name order run opposite ways. Index
    // 0 is f1000, updated at 100; index 119 is f881, updated at 219.
    many.push_back(savedRecord("f" + std::to_string(1000 - index), static_cast<std::uint8_t>(index), 100 + index));
  }
  std::vector<std::string> newestHundred;
  // The 20 oldest, indices 0 to 19, are cut. What remains runs from f881 to f980, all of one
  // length, so their text order is also their numeric order.
  for (int index = 119; index >= 20; --index) {
    newestHundred.push_back("f" + std::to_string(1000 - index));
  }
  // Comparing names ignores surrounding blanks, case and the composed or decomposed spelling of an
  // accent, but not the accent itself. The surviving record keeps its own spelling apart from the
  // trimming, so " reports " comes back as "reports" and the decomposed name stays decomposed.
  const Case cases[] = {
      {"names clash after trimming and folding, the later updated wins",
       {savedRecord("Reports", 1, 10), savedRecord(" reports ", 2, 20)}, {"reports"}},
      {"decomposed Café clashes with CAFÉ",
       {savedRecord("Cafe\xCC\x81", 1, 20), savedRecord("CAF\xC3\x89", 2, 10)}, {"Cafe\xCC\x81"}},
      {"Cafe and Café do not clash", {savedRecord("Cafe", 1, 10), savedRecord("Caf\xC3\xA9", 2, 10)},
       {"Cafe", "Caf\xC3\xA9"}},
      {"the newest 100 in name order", many, newestHundred},
      {"names of 80 characters but not 81, nor empty or blank",
       {savedRecord(std::string(80, 'a'), 1, 10), savedRecord(std::string(81, 'b'), 2, 10), savedRecord("", 3, 10),
        savedRecord(" \n", 4, 10)},
       {std::string(80, 'a')}},
      {"an invalid filter", {savedRecord("bad", 1, 10, InvestigationFilter::all({})), savedRecord("good", 2, 10)},
       {"good"}},
      {"one id twice, the later updated wins", {savedRecord("old", 1, 10), savedRecord("new", 1, 20)}, {"new"}},
      {"case folded before ordering", {savedRecord("gamma", 1, 10), savedRecord("Beta", 2, 10), savedRecord("alpha", 3, 10)},
       {"alpha", "Beta", "gamma"}},
  };
  for (const Case& c : cases) {
    store(DefaultsData{envelopeText(c.saved, {})});
    EXPECT_EQ(namesOf(loaded().savedFilters), c.names) << c.name;
  }

  // Builds a record whose encoding has exactly the given length. It measures the record with an
  // empty filter text, then fills the difference with 'v', an ASCII letter that needs no escape
  // and so adds one byte each. The requested size must be at least the measured base, or the
  // unsigned subtraction wraps.
  const auto recordOfBytes = [](std::string name, std::uint8_t number, std::size_t bytes) {
    SavedInvestigationFilter record = savedRecord(std::move(name), number, 10, textFilter(""));
    const std::size_t base = storeEncodedJson(record.toJson())->size();
    record.filter = textFilter(std::string(bytes - base, 'v'));
    return record;
  };
  store(DefaultsData{envelopeText({recordOfBytes("at the limit", 1, 65'536), recordOfBytes("beyond", 2, 65'537)}, {})});
  EXPECT_EQ(namesOf(loaded().savedFilters), std::vector<std::string>{"at the limit"});

  const InvestigationFilter filter = textFilter("r");
  // Times 10 and 30 belong to equal searches, so 30 survives. The entry at 40 is the newest but
  // its filter is empty, so it must not push out a valid one. The result is ordered newest first:
  // 30, then 20.
  std::vector<RecentInvestigationSearch> recents{{filter, Mode::includeMatches, atUnixSeconds(10)},
                                                 {filter, Mode::includeMatches, atUnixSeconds(30)},
                                                 {filter, Mode::highlightOnly, atUnixSeconds(20)},
                                                 {InvestigationFilter::all({}), Mode::highlightOnly, atUnixSeconds(40)}};
  store(DefaultsData{envelopeText({}, recents)});
  EXPECT_EQ(loaded().recentSearches, (std::vector<RecentInvestigationSearch>{recents[1], recents[2]}))
      << "equal searches keep the newest, the same filter in another mode stays, an invalid one goes";
  recents.clear();
  // Stored oldest first, the reverse of the order expected back. With times 0 to 29 and room for
  // 25, entries 29 down to 5 remain.
  for (int index = 0; index < 30; ++index) {
    recents.push_back({textFilter("r" + std::to_string(index)), Mode::includeMatches, atUnixSeconds(index)});
  }
  store(DefaultsData{envelopeText({}, recents)});
  const auto kept = loaded().recentSearches;
  ASSERT_EQ(kept.size(), 25U);
  EXPECT_EQ(kept.front(), recents[29]);
  EXPECT_EQ(kept.back(), recents[5]);
}

TEST_F(InvestigationFilterStoreTest, WritesOneCompactSortedRecord) {
  const auto store = makeStore();
  store->uuidGenerator = [] { return *Uuid::fromText("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"); };
  // Stored dates count seconds from 2001-01-01 UTC, which is 978,307,200 in Unix time. One day and
  // half a second later must therefore be written as 86400.5.
  store->clock = [] { return atUnixSeconds(978'307'200 + 86'400) + std::chrono::milliseconds(500); };
  ASSERT_TRUE(store->saveFilter("  \xC3\x9Cn/x\n", textFilter("/Downloads/ Caf\xC3\xA9", InvestigationTextField::path),
                                Mode::includeMatches));
  // Compares the exact bytes, which fixes several things at once: keys in sorted order, no
  // whitespace, slashes and accented letters left unescaped, the name trimmed, and the identifier
  // in upper case although it was given in lower case.
  EXPECT_EQ(storedBytes(),
            "{\"recentSearches\":[],\"savedFilters\":[{\"createdAt\":86400.5,\"filter\":{\"op\":\"predicate\","
            "\"predicate\":{\"caseSensitive\":false,\"field\":\"path\",\"match\":\"contains\",\"type\":\"text\","
            "\"value\":\"/Downloads/ Caf\xC3\xA9\"}},\"id\":\"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\",\"mode\":"
            "\"includeMatches\",\"name\":\"\xC3\x9Cn/x\",\"updatedAt\":86400.5}],\"schemaVersion\":1}");
}

TEST_F(InvestigationFilterStoreTest, RefusedChangesLeaveTheRecordAndBothListsAsTheyWere) {
  const auto store = makeStore();
  // Serves as the existing record that the duplicate name, invalid update and used identifier
  // cases run into. Together with the recent search below, it makes both lists non-empty, so an
  // accidental clearing would be noticed.
  const SavedInvestigationFilter downloads = *store->saveFilter("Downloads", textFilter("d"), Mode::highlightOnly);
  ASSERT_TRUE(store->recordRecentSearch(textFilter("r"), Mode::highlightOnly));
  const InvestigationFilter invalid = InvestigationFilter::all({});
  // The filter of a record "big" that comes to exactly `bytes` with the fixed time and identifier below.
  const auto filterOfBytes = [](std::size_t bytes) {
    // The name, mode, identifier and times must match those of the record that is later saved,
    // because each is part of the encoding and would shift the measured size.
    SavedInvestigationFilter probe{numberedUuid(99), "big", textFilter(""), Mode::highlightOnly,
                                   atUnixSeconds(kStoreClockStart), atUnixSeconds(kStoreClockStart)};
    const std::size_t base = storeEncodedJson(probe.toJson())->size();
    return textFilter(std::string(bytes - base, 'v'));
  };
  struct Case {
    const char* name;
    std::function<std::expected<void, Store::Error>(Store&)> operation;
    Code code;
  };
  // Saving and updating return the record on success, whereas deleting and recording return
  // nothing. Dropping the value and passing on the error lets all of them fit one function type.
  const auto asVoid = [](const auto& result) -> std::expected<void, Store::Error> {
    if (!result) {
      return std::unexpected(result.error());
    }
    return {};
  };
  const Case cases[] = {
      {"empty name", [&](Store& s) { return asVoid(s.saveFilter("", textFilter("a"), Mode::includeMatches)); },
       Code::emptyName},
      {"blank name", [&](Store& s) { return asVoid(s.saveFilter(" \t\n", textFilter("a"), Mode::includeMatches)); },
       Code::emptyName},
      {"81 characters",
       [&](Store& s) { return asVoid(s.saveFilter(std::string(81, 'x'), textFilter("a"), Mode::includeMatches)); },
       Code::nameTooLong},
      {"81 emoji",
       [&](Store& s) {
         std::string name;
         for (int index = 0; index < 81; ++index) {
           // Each round adds eight bytes forming two code points but one visible character. Eighty
           // of these are accepted in a later test, so the name limit counts neither bytes nor
           // code points.
           name += "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";
         }
         return asVoid(s.saveFilter(name, textFilter("a"), Mode::includeMatches));
       },
       Code::nameTooLong},
      {"folded duplicate",
       [&](Store& s) { return asVoid(s.saveFilter(" downloads ", textFilter("a"), Mode::includeMatches)); },
       Code::duplicateName},
      {"invalid filter saved", [&](Store& s) { return asVoid(s.saveFilter("new", invalid, Mode::includeMatches)); },
       Code::invalidFilter},
      {"invalid filter updated",
       [&](Store& s) { return asVoid(s.updateFilter(downloads.id, "Downloads", invalid, Mode::includeMatches)); },
       Code::invalidFilter},
      {"invalid filter recorded", [&](Store& s) { return s.recordRecentSearch(invalid, Mode::includeMatches); },
       Code::invalidFilter},
      {"unknown id updated",
       [&](Store& s) { return asVoid(s.updateFilter(numberedUuid(200), "x", textFilter("a"), Mode::includeMatches)); },
       Code::savedFilterNotFound},
      {"unknown id deleted", [&](Store& s) { return s.deleteFilter(numberedUuid(200)); }, Code::savedFilterNotFound},
      {"record of 65,537 bytes",
       [&](Store& s) {
         // The replaced clock and generator stay on the shared store for the cases that follow.
         // Those cases don't depend on the time, and the last one sets a generator of its own.
         s.clock = [] { return atUnixSeconds(kStoreClockStart); };
         s.uuidGenerator = [] { return numberedUuid(99); };
         return asVoid(s.saveFilter("big", filterOfBytes(65'537), Mode::highlightOnly));
       },
       Code::recordTooLarge},
      {"recent search too large",
       [&](Store& s) { return s.recordRecentSearch(textFilter(std::string(70'000, 'v')), Mode::highlightOnly); },
       Code::recordTooLarge},
      {"text that is not UTF-8",
       [&](Store& s) { return asVoid(s.saveFilter("bytes", textFilter("\xFF"), Mode::includeMatches)); },
       Code::encodingFailed},
      {"always a used identifier",
       [&](Store& s) {
         // With a generator that never yields a free id, the save has to give up with an error
         // instead of looping forever or overwriting the existing record.
         s.uuidGenerator = [&downloads] { return downloads.id; };
         return asVoid(s.saveFilter("new", textFilter("a"), Mode::includeMatches));
       },
       Code::identifierGenerationFailed},
  };
  for (const Case& c : cases) {
    // Snapshots are taken per case, so a change that slipped through is reported under the name of
    // the case that caused it.
    const auto bytesBefore = storedBytes();
    const auto savedBefore = *store->savedFilters;
    const auto recentBefore = *store->recentSearches;
    int announcements = 0;
    const auto token = store->objectWillChange.subscribe([&announcements] { ++announcements; });
    const auto result = c.operation(*store);
    // Has to be fatal, since reading error() from a result that holds success is undefined.
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error(), Store::Error::make(c.code)) << c.name;
    EXPECT_EQ(storedBytes(), bytesBefore) << c.name;
    EXPECT_EQ(*store->savedFilters, savedBefore) << c.name;
    EXPECT_EQ(*store->recentSearches, recentBefore) << c.name;
    EXPECT_EQ(announcements, 0) << c.name;
  }
  EXPECT_EQ(Store::Error::make(Code::nameTooLong).message, "Saved filter names can contain at most 80 characters.");
  EXPECT_EQ(Store::Error::make(Code::savedFilterLimitReached).message, "At most 100 saved filters can be kept.");

  // The last case left a generator that returns a used id, with which this save would fail. The
  // constants must also equal those in filterOfBytes, or the record would not measure exactly
  // 65,536 bytes.
  store->clock = [] { return atUnixSeconds(kStoreClockStart); };
  store->uuidGenerator = [] { return numberedUuid(99); };
  EXPECT_TRUE(store->saveFilter("big", filterOfBytes(65'536), Mode::highlightOnly)) << "exactly the limit";
}

TEST_F(InvestigationFilterStoreTest, CountAndPayloadLimitsRefuseGrowthOnly) {
  const auto store = makeStore();
  for (int index = 0; index < 100; ++index) {
    // One hundred saves draw ids 1 to 100, well within the single byte that numberedUuid stores.
    ASSERT_TRUE(store->saveFilter("f" + std::to_string(index), textFilter("a"), Mode::includeMatches));
  }
  EXPECT_EQ(store->saveFilter("one more", textFilter("a"), Mode::includeMatches).error().code,
            Code::savedFilterLimitReached);
  // Deleting works while the list is full, and the freed place can be used at once.
  ASSERT_TRUE(store->deleteFilter(store->savedFilters->front().id));
  EXPECT_TRUE(store->saveFilter("one more", textFilter("a"), Mode::includeMatches));
}

TEST_F(InvestigationFilterStoreTest, ThePayloadLimitRefusesWhateverMakesTheRecordGrowBeyondIt) {
  const auto store = makeStore();
  // Each record stays below the 65,536 byte record limit, so only the total can be refused. Eight
  // take a little over 480,000 of the 524,288 bytes; a ninth would need more than 540,000.
  const InvestigationFilter bulky = textFilter(std::string(60'000, 'v'));
  for (int index = 0; index < 8; ++index) {
    ASSERT_TRUE(store->saveFilter("big" + std::to_string(index), bulky, Mode::includeMatches)) << index;
  }
  EXPECT_EQ(store->saveFilter("ninth", bulky, Mode::includeMatches).error().code, Code::payloadTooLarge);
  // Recent searches share the same total, so a bulky search is refused for the same reason as a
  // ninth filter.
  EXPECT_EQ(store->recordRecentSearch(bulky, Mode::includeMatches).error().code, Code::payloadTooLarge);
  EXPECT_EQ(store->savedFilters->size(), 8U);
}

TEST_F(InvestigationFilterStoreTest, IdentifiersAreDrawnUpToSixteenTimes) {
  const auto store = makeStore();
  const Uuid taken = store->saveFilter("a", textFilter("a"), Mode::includeMatches)->id;
  int draws = 0;
  // Draws 1 to 15 collide with the first record and the sixteenth is free. A store that gave up
  // earlier would fail the save.
  store->uuidGenerator = [&] { return ++draws == 16 ? numberedUuid(77) : taken; };
  const auto sixteenth = store->saveFilter("b", textFilter("a"), Mode::includeMatches);
  ASSERT_TRUE(sixteenth);
  EXPECT_EQ(sixteenth->id, numberedUuid(77));
  EXPECT_EQ(draws, 16);
}

TEST_F(InvestigationFilterStoreTest, SavesRenamesAndDeletesInNameOrder) {
  const auto store = makeStore();
  std::vector<std::vector<std::string>> published;
  // Collects the names at each publication so that the number of publications can be counted
  // below.
  const auto token = store->savedFilters.subscribe(
      [&published](const std::vector<SavedInvestigationFilter>& filters) { published.push_back(namesOf(filters)); });
  const auto zeta = store->saveFilter("  Zeta\n", textFilter("z"), Mode::includeMatches);
  ASSERT_TRUE(zeta);
  EXPECT_EQ(zeta->name, "Zeta");
  const auto downloads = *store->saveFilter("Downloads", textFilter("d"), Mode::includeMatches);
  EXPECT_TRUE(store->saveFilter(std::string(80, 'e'), textFilter("e"), Mode::includeMatches));
  std::string emoji;
  for (int index = 0; index < 80; ++index) {
    emoji += "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";  // thumbs up with a skin tone: one character
  }
  EXPECT_TRUE(store->saveFilter(emoji, textFilter("e"), Mode::includeMatches)) << "80 emoji are 80 characters";

  // Differs from the record's present name only in case. The clash check must leave out the record
  // being updated, or it would be refused as a duplicate of itself.
  const auto renamed = store->updateFilter(downloads.id, "DOWNLOADS", downloads.filter, downloads.mode);
  ASSERT_TRUE(renamed);
  EXPECT_EQ(renamed->id, downloads.id);
  EXPECT_EQ(renamed->createdAt, downloads.createdAt);
  // Strictly later because the fixture's clock advances with each reading, while the creation time
  // carries over.
  EXPECT_GT(renamed->updatedAt, downloads.updatedAt);
  ASSERT_TRUE(store->updateFilter(zeta->id, "Alpha", zeta->filter, Mode::excludeMatches));
  EXPECT_EQ(namesOf(*store->savedFilters), (std::vector<std::string>{"Alpha", "DOWNLOADS", std::string(80, 'e'), emoji}));
  ASSERT_TRUE(store->deleteFilter(downloads.id));
  EXPECT_EQ(store->savedFilters->size(), 3U);
  // Four saves, two updates and one deletion make seven. The subscription itself delivers no
  // initial list, or the count would be eight.
  EXPECT_EQ(published.size(), 7U) << "every write publishes the list once";
  EXPECT_EQ(published.back(), namesOf(*store->savedFilters));
  EXPECT_EQ(loaded().savedFilters, *store->savedFilters);

  std::vector<SavedInvestigationFilter> changedElsewhere = *store->savedFilters;
  // The renamed record is still first although "Zulu" now belongs after the run of e's. The checks
  // below show that both the stored and the published list come out in name order again.
  changedElsewhere.front().name = "Zulu";  // same id and times: the record written before no longer fits
  ASSERT_TRUE(store->persist(changedElsewhere, *store->recentSearches));
  EXPECT_EQ(namesOf(loaded().savedFilters), (std::vector<std::string>{std::string(80, 'e'), "Zulu", emoji}));
  EXPECT_EQ(loaded().savedFilters, *store->savedFilters);
}

TEST_F(InvestigationFilterStoreTest, RecentSearchesMoveToTheFrontAndKeepTheNewest25) {
  const auto store = makeStore();
  const InvestigationFilter report = textFilter("report");
  ASSERT_TRUE(store->recordRecentSearch(report, Mode::includeMatches));
  ASSERT_TRUE(store->recordRecentSearch(textFilter("other"), Mode::includeMatches));
  // Repeating a search with the same filter and mode replaces the earlier entry, so the list stays
  // at two. The time becomes the clock's third reading, one for each recording.
  ASSERT_TRUE(store->recordRecentSearch(report, Mode::includeMatches));
  ASSERT_EQ(store->recentSearches->size(), 2U);
  EXPECT_EQ(store->recentSearches->front().filter, report);
  EXPECT_EQ(store->recentSearches->front().lastUsedAt, atUnixSeconds(kStoreClockStart + 3));
  ASSERT_TRUE(store->recordRecentSearch(report, Mode::excludeMatches));
  EXPECT_EQ(store->recentSearches->size(), 3U) << "another mode is another search";

  // Adds s0 to s25 to the three entries already present. Only the newest 25 stay, so the three and
  // s0 drop out and s1 becomes the oldest.
  for (int index = 0; index < 26; ++index) {
    ASSERT_TRUE(store->recordRecentSearch(textFilter("s" + std::to_string(index)), Mode::highlightOnly));
  }
  EXPECT_EQ(store->recentSearches->size(), 25U);
  EXPECT_EQ(store->recentSearches->front().filter, textFilter("s25"));
  EXPECT_EQ(loaded().recentSearches, *store->recentSearches) << "the stored value holds the same 25";

  store->clock = [] { return atUnixSeconds(0); };
  // Succeeds even though the search isn't kept: entries are ordered by time, not by arrival, so
  // one stamped 0 lands behind the full 25 and is cut.
  ASSERT_TRUE(store->recordRecentSearch(textFilter("from the past"), Mode::highlightOnly));
  EXPECT_EQ(store->recentSearches->back().filter, textFilter("s1")) << "an older time than every kept one is cut off";

  ASSERT_TRUE(store->saveFilter("kept", report, Mode::includeMatches));
  const auto bytesBefore = storedBytes();
  ASSERT_TRUE(store->clearRecentSearches());
  EXPECT_TRUE(store->recentSearches->empty());
  EXPECT_EQ(namesOf(*store->savedFilters), std::vector<std::string>{"kept"});
  EXPECT_NE(storedBytes(), bytesBefore);
  EXPECT_EQ(loaded().savedFilters, *store->savedFilters);
}

TEST_F(InvestigationFilterStoreTest, ARejectedValueIsCopiedAsideOnceBeforeItIsReplaced) {
  // Well-formed content under schema version 2, which the loader rejects as a whole.
  const std::string unreadable = envelopeText({savedRecord("from a newer app", 1, 10)}, {}, 2);
  store(DefaultsData{unreadable});
  const auto store = makeStore();
  EXPECT_TRUE(store->savedFilters->empty());
  // Until a change succeeds, the rejected value must remain under its original key.
  EXPECT_FALSE(store->saveFilter("", textFilter("a"), Mode::includeMatches));
  EXPECT_FALSE(defaults->object(Store::rejectedStorageKey)) << "a refused change writes nothing";
  EXPECT_EQ(storedBytes(), unreadable);

  ASSERT_TRUE(store->saveFilter("mine", textFilter("a"), Mode::includeMatches));
  EXPECT_EQ(defaults->object(Store::rejectedStorageKey), DefaultsValue(DefaultsData{unreadable}));
  EXPECT_EQ(namesOf(loaded().savedFilters), std::vector<std::string>{"mine"});
  // With the first copy removed, a second copying would show up as the key reappearing.
  defaults->remove(Store::rejectedStorageKey);
  ASSERT_TRUE(store->recordRecentSearch(textFilter("a"), Mode::includeMatches));
  EXPECT_FALSE(defaults->object(Store::rejectedStorageKey)) << "copied once only";
}

TEST(InvestigationFilterRecordDates, AStampedTimeReadsBackExactly) {
  // The fixed seed repeats the same sequence on each run, so a failing value can be reproduced.
  std::mt19937_64 random(7);
  // About 126 years to either side of zero, and well inside the range of a signed 64-bit integer.
  std::uniform_int_distribution<std::int64_t> nanoseconds(-4'000'000'000'000'000'000, 4'000'000'000'000'000'000);
  for (int round = 0; round < 100'000; ++round) {
    // Reduces the time to a precision the record can hold. Going through JSON text must then
    // return the identical value, not merely a close one.
    const Timestamp stamped = storableTimestamp(Timestamp(std::chrono::nanoseconds(nanoseconds(random))));
    const nlohmann::json written = referenceDateSeconds(stamped);
    ASSERT_EQ(decodeReferenceDate(nlohmann::json::parse(written.dump())), stamped) << written.dump();
  }
}

TEST_F(InvestigationFilterStoreTest, ASecondStoreOnTheSameFileReadsTheSameLists) {
  const testing::TemporaryDirectory config;
  // Must be set before open() is called, because the lambda looks up the config directory at each
  // call.
  const testing::ScopedEnvironmentVariable home("XDG_CONFIG_HOME", config.path());
  const auto open = [] { return UserDefaults::open("ca.norrick.Quorrel", {productDirectory(ProductDirectory::config)}); };
  const auto firstDefaults = open();
  Store first(firstDefaults);
  // The final comparisons hold only if the store reduces a time before publishing it; otherwise
  // the first store would show digits that the second can't read back.
  first.clock = [] { return currentTimestamp(); };  // nanoseconds the record cannot keep
  ASSERT_TRUE(first.saveFilter("Caf\xC3\xA9 \xF0\x9F\x91\x8D", textFilter("/a/b"), Mode::excludeMatches));
  ASSERT_TRUE(first.saveFilter("second", textFilter("b"), Mode::highlightOnly));
  ASSERT_TRUE(first.recordRecentSearch(textFilter("c"), Mode::includeMatches));
  // The second store opens its own UserDefaults instead of sharing this one, so the changes have
  // to be written out first.
  ASSERT_TRUE(firstDefaults->synchronize());

  const Store second(open());
  EXPECT_EQ(*second.savedFilters, *first.savedFilters);
  EXPECT_EQ(*second.recentSearches, *first.recentSearches);
}

}  // namespace
}  // namespace quorrel
