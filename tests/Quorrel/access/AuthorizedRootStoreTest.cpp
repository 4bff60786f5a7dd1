/*
 * Checks how the grant store reads, writes and resolves its list, using settings in memory and a
 * fake resource seam. A test describes items in the fake, calls the store, and drains the main
 * queue until the answer arrives. It then compares the answer with the stored bytes, the loaded
 * records and the revision counter. Tests about timing block the seam on latches or move a manual
 * clock, so that the order of events is fixed and not left to the scheduler.
 */
#include "Quorrel/access/AuthorizedRootStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <latch>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/preferences/SettingKeys.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/json/JsonReader.h"
#include "tests/Quorrel/access/FakeResourceAPI.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;
using testing::FakeResourceAPI;
using GrantResult = std::expected<AuthorizedRoot, FilesystemAccessError>;
using GrantState = AuthorizedRootResolutionState;
const std::string kKey(settings::authorizedRootsKey);
const std::string kBackupKey(settings::authorizedRootsUnreadableBackupKey);

// A store over settings in memory and the fake seam, answering on a queue the test drains.
class AuthorizedRootStoreTest : public ::testing::Test {
 protected:
  // The clock is a parameter so that a derived fixture can control when the worker's deadline
  // passes.
  explicit AuthorizedRootStoreTest(Clock& clock = Clock::system())
      : store(defaults, AuthorizedRootBookmarkWorker(fake.api(), clock), mainQueue) {}

  // Makes the asynchronous add look synchronous. A timeout fails the expectation first and then
  // returns unavailable, so a test that expects unavailable still fails if no answer came.
  GrantResult add(const std::string& url) {
    std::optional<GrantResult> result;
    store.add(url, {}, [&](GrantResult answer) { result = std::move(answer); });
    EXPECT_TRUE(mainQueue.drainUntil([&] { return result.has_value(); }, 10s));
    return result.value_or(std::unexpected(FilesystemAccessError::unavailable));
  }
  GrantResult replace(const std::string& id, const std::string& url) {
    std::optional<GrantResult> result;
    store.replace({id}, url, {}, [&](GrantResult answer) { result = std::move(answer); });
    EXPECT_TRUE(mainQueue.drainUntil([&] { return result.has_value(); }, 10s));
    return result.value_or(std::unexpected(FilesystemAccessError::unavailable));
  }
  std::optional<AuthorizedRootStore::Resolution> resolveAll() {
    // A separate flag is needed because an empty optional is itself a valid answer: a voided or
    // cancelled pass gives one.
    bool answered = false;
    std::optional<AuthorizedRootStore::Resolution> result;
    store.resolveAll({}, [&](auto answer) {
      answered = true;
      result = std::move(answer);
    });
    EXPECT_TRUE(mainQueue.drainUntil([&] { return answered; }, 10s));
    return result;
  }

  // Writes past the store, so the revision does not move and any text can be planted, even one the
  // store would refuse.
  void storeText(const std::string& json) { defaults->set(kKey, DefaultsData{json}); }
  std::optional<DefaultsValue> stored() const { return defaults->object(kKey); }
  // Gives JSON null when the key is absent, holds something other than data, or does not parse.
  // Check is_array() before indexing.
  nlohmann::json storedJson() const {
    const auto value = stored();
    return value && value->dataValue() ? parseJson(value->dataValue()->bytes).value_or(nullptr) : nullptr;
  }
  // Goes through loadRecords, so the ids come sorted, and an unreadable list looks the same as an
  // empty one. Use stored() to tell them apart.
  std::vector<std::string> storedIDs() const {
    std::vector<std::string> ids;
    for (const AuthorizedRootRecord& record : store.loadRecords()) {
      ids.push_back(record.id.rawValue);
    }
    return ids;
  }
  // Sets the map without taking the items' lock, so call it before the store operation whose
  // worker will read it. An item not listed here has no identity and gets a "grant:" id.
  void knowItem(const std::string& url, const std::string& identity) { fake.items().identities[url] = identity; }

  FakeResourceAPI fake;
  MainQueue mainQueue;
  std::shared_ptr<UserDefaults> defaults = UserDefaults::open("AuthorizedRootStoreTest", UserDefaultsStorage{});
  // Must stay the last member: its constructor uses fake, mainQueue and defaults, and members are
  // initialised in the order they are declared.
  AuthorizedRootStore store;
};

using Strings = std::vector<std::string>;

TEST_F(AuthorizedRootStoreTest, ReadsTheStoredFormAndRefusesAnyListWithABadRecordWithoutWritingAnything) {
  // A record that loads on its own. Where it stands beside a bad one, the empty result shows that
  // one bad record refuses the whole list.
  const std::string good = R"({"id":"grant:b","displayName":"B","bookmark":"Ym0=","displayID":"00000000-0000-0000-0000-000000000002"})";
  const struct {
    const char* what;
    std::string text;
    Strings expectedIDs;
  } cases[] = {
      {"an unknown state", "[" + good + R"(,{"id":"a","displayName":"A","bookmark":"","resolutionState":"frozen"}])", {}},
      {"bad base64", R"([{"id":"a","displayName":"A","bookmark":"Ym0"}])", {}},
      {"a malformed display id", R"([{"id":"a","displayName":"A","bookmark":"","displayID":"nope"}])", {}},
      {"a missing id", R"([{"displayName":"A","bookmark":""}])", {}},
      {"a null bookmark", R"([{"id":"a","displayName":"A","bookmark":null}])", {}},
      {"not JSON", "[{", {}},
      {"not an array", good, {}},
      {"duplicate ids: the first in stored order survives, sorted by id", "[" + good + R"(,{"id":"grant:a","displayName":"first","bookmark":""},)" +
                                            R"({"id":"grant:a","displayName":"second","bookmark":""}])",
       {"grant:a", "grant:b"}},
  };
  // The cases share one store, each overwriting the text of the one before. The duplicate case
  // must stay last, because the check after the loop reads the list it leaves behind.
  for (const auto& testCase : cases) {
    storeText(testCase.text);
    EXPECT_EQ(storedIDs(), testCase.expectedIDs) << testCase.what;
    EXPECT_EQ(stored(), DefaultsValue(DefaultsData{testCase.text})) << testCase.what << ": loading writes nothing";
  }
  // The stored order is grant:b, grant:a "first", grant:a "second". Dropping the later duplicate
  // and sorting puts "first" in front.
  EXPECT_EQ(store.loadRecords().front().displayName, "first");
  EXPECT_FALSE(defaults->object(kBackupKey).has_value());

  // A value of the wrong type under the key reads as an empty list, and none of the loads so far
  // has moved the revision.
  defaults->set(kKey, "a text, not data");
  EXPECT_TRUE(store.loadRecords().empty());
  EXPECT_EQ(store.revision(), 0u);
}

TEST_F(AuthorizedRootStoreTest, FillsOptionalMembersAndGivesARecordWithoutDisplayIdANewOneOnEveryLoad) {
  // Null counts as absent for the optional members, while a null bookmark refuses the list in the
  // test above. Unknown members such as "extra" are ignored.
  storeText(R"([{"id":"grant:a","displayName":"A","bookmark":"Ym0=","resourceIdentity":null,"resolutionState":null,)"
            R"("path":"/ignored","extra":1}])");
  const auto first = store.loadRecords();
  const auto second = store.loadRecords();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].bookmark, "bm");
  EXPECT_EQ(first[0].resourceIdentity, std::nullopt);
  EXPECT_EQ(first[0].resolutionState, GrantState::valid);
  EXPECT_NE(first[0].displayID, second[0].displayID);

  // The new display id exists only in memory until it is saved; from then on each load returns the
  // same one.
  store.saveRecords(first);
  EXPECT_EQ(store.loadRecords(), first) << "saved, the display id stays";
  EXPECT_EQ(store.revision(), 0u) << "saving alone is no revision";
}

TEST_F(AuthorizedRootStoreTest, WritesCompactSortedRecordsAndRemovesTheKeyForAnEmptyList) {
  knowItem("/b", "id-b");
  fake.items().names["/b"] = "Bee";
  // Added in reverse on purpose for the checks below: "/b" gets "resource:id-b" and "/a" a
  // "grant:" id. Since "grant:" sorts before "resource:", "/a" ends up at index 0.
  ASSERT_TRUE(add("/b/"));
  ASSERT_TRUE(add("/a"));
  const nlohmann::json json = storedJson();
  ASSERT_TRUE(json.is_array());
  ASSERT_EQ(json.size(), 2u);
  const std::string grantID = json[0]["id"];
  EXPECT_TRUE(grantID.starts_with("grant:")) << grantID;
  // The six characters skipped are "grant:"; the rest must parse as a UUID.
  EXPECT_TRUE(Uuid::fromText(grantID.substr(6)).has_value()) << grantID;
  // The fake has no name for "/a", so the last path component is used.
  EXPECT_EQ(json[0]["displayName"], "a");
  // A missing identity is left out of the record, not written as null.
  EXPECT_FALSE(json[0].contains("resourceIdentity"));
  EXPECT_EQ(json[1]["id"], "resource:id-b");
  EXPECT_EQ(json[1]["displayName"], "Bee");
  EXPECT_EQ(json[1]["resourceIdentity"], "id-b");
  EXPECT_EQ(json[1]["bookmark"], "Ym9va21hcmsgMSBvZiAvYg==") << "base64 of the first bookmark made, of /b";
  EXPECT_EQ(json[1]["resolutionState"], "valid");
  const std::string displayID = json[1]["displayID"];
  EXPECT_EQ(Uuid::fromText(displayID)->text(), displayID) << "upper-case text";
  EXPECT_EQ(stored()->dataValue()->bytes.find(' '), std::string::npos) << "compact";

  store.remove({"resource:id-b"});
  store.remove({grantID});
  // Removing the last record deletes the key; no empty array stays behind.
  EXPECT_FALSE(stored().has_value());
}

// What each operation does to the stored list and to the revision.
TEST_F(AuthorizedRootStoreTest, AFolderNameThatIsNotUTF8IsStoredExactlyBesideItsDisplayForm) {
  // The byte E9 on its own is not valid UTF-8, so JSON text cannot carry this name as it is.
  const std::string name = "caf\xE9";
  knowItem("/" + name, "id-cafe");
  fake.items().names["/" + name] = name;
  ASSERT_TRUE(add("/" + name));

  const nlohmann::json json = storedJson();
  ASSERT_TRUE(json.is_array() && json.size() == 1u);
  // The three bytes EF BF BD are U+FFFD, the replacement character, standing in for the one bad
  // byte.
  EXPECT_EQ(json[0]["displayName"], "caf\xEF\xBF\xBD") << "an older reader still gets a name to show";
  const auto records = store.loadRecords();
  ASSERT_EQ(records.size(), 1u);
  // The exact bytes come back on loading, so the name is not read from the lossy display form
  // alone.
  EXPECT_EQ(records[0].displayName, name);
}

TEST_F(AuthorizedRootStoreTest, EveryWriteOfAnOperationBumpsTheRevisionAndNothingElseDoes) {
  knowItem("/p", "id-p");
  knowItem("/q", "id-q");
  // The steps run in order on one store, each starting from the list the last one left, so moving
  // one changes what later steps see. Recording the same failure twice still adds 1, because it
  // writes again. An operation on an id that is not stored writes nothing and adds 0.
  const struct {
    const char* what;
    std::function<void()> operation;
    std::uint64_t revisionAdded;
    Strings expectedIDs;
    // Empty once the record of "/p" is gone, which skips the state check.
    std::optional<GrantState> stateOfP;
  } steps[] = {
      {"add", [&] { EXPECT_TRUE(add("/p")); }, 1, {"resource:id-p"}, GrantState::valid},
      {"remove of an unknown id", [&] { store.remove({"resource:none"}); }, 0, {"resource:id-p"}, GrantState::valid},
      {"access failure of an unknown id", [&] { store.recordAccessFailure({"x"}, FilesystemAccessError::rootReplaced); },
       0, {"resource:id-p"}, GrantState::valid},
      {"replaced", [&] { store.recordAccessFailure({"resource:id-p"}, FilesystemAccessError::rootReplaced); }, 1,
       {"resource:id-p"}, GrantState::replaced},
      {"unavailable", [&] { store.recordAccessFailure({"resource:id-p"}, FilesystemAccessError::unavailable); }, 1,
       {"resource:id-p"}, GrantState::unavailable},
      {"unavailable again", [&] { store.recordAccessFailure({"resource:id-p"}, FilesystemAccessError::unavailable); }, 1,
       {"resource:id-p"}, GrantState::unavailable},
      {"any other error", [&] { store.recordAccessFailure({"resource:id-p"}, FilesystemAccessError::permissionDenied); },
       1, {"resource:id-p"}, GrantState::needsReauthorization},
      {"granted again: no second record, valid again", [&] { EXPECT_TRUE(add("/p/")); }, 1, {"resource:id-p"},
       GrantState::valid},
      {"save alone", [&] { store.saveRecords(store.loadRecords()); }, 0, {"resource:id-p"}, GrantState::valid},
      {"replace", [&] { EXPECT_EQ(replace("resource:id-p", "/q")->id.rawValue, "resource:id-q"); }, 1,
       {"resource:id-q"}, std::nullopt},
      {"replace of an id no longer stored",
       [&] { EXPECT_EQ(replace("resource:id-p", "/p"), GrantResult(std::unexpected(FilesystemAccessError::authorizationRequired))); },
       0, {"resource:id-q"}, std::nullopt},
      {"remove", [&] { store.remove({"resource:id-q"}); }, 1, {}, std::nullopt},
  };
  for (const auto& step : steps) {
    // Compares the difference and not the total, so a step's expected count does not depend on the
    // steps before it.
    const std::uint64_t before = store.revision();
    step.operation();
    EXPECT_EQ(store.revision() - before, step.revisionAdded) << step.what;
    EXPECT_EQ(storedIDs(), step.expectedIDs) << step.what;
    const auto records = store.loadRecords();
    if (step.stateOfP) {
      ASSERT_FALSE(records.empty());
      EXPECT_EQ(records.front().resolutionState, *step.stateOfP) << step.what;
    }
  }
}

TEST_F(AuthorizedRootStoreTest, GrantsOfItemsWithoutIdentityEachGetTheirOwnIdAndAGrantMayTakeAnothersPlace) {
  ASSERT_TRUE(add("/same"));
  ASSERT_TRUE(add("/same"));
  EXPECT_EQ(store.loadRecords().size(), 2u) << "no identity: the same folder listed twice";

  // Clears the two "grant:" records so that the second half starts from an empty list.
  store.saveRecords({});
  knowItem("/a", "id-a");
  knowItem("/b", "id-b");
  ASSERT_TRUE(add("/a"));
  ASSERT_TRUE(add("/b"));
  // Grant A now re-made with B's folder: both old records go, one takes their place.
  const GrantResult replaced = replace("resource:id-a", "/b");
  ASSERT_TRUE(replaced);
  // The id follows the folder now granted, not the id passed in. Keeping the old record of "/b"
  // would leave two records with the id "resource:id-b".
  EXPECT_EQ(*replaced, AuthorizedRoot({"resource:id-b"}, "/b", "b", "id-b"));
  EXPECT_EQ(storedIDs(), Strings{"resource:id-b"});
}

TEST_F(AuthorizedRootStoreTest, AFailedPreparationStoresNothing) {
  // Must come before the loop: once creationFailure is set, the fake refuses each new bookmark.
  ASSERT_TRUE(add("/kept"));
  const auto before = stored();
  const std::uint64_t revision = store.revision();
  // A FilesystemAccessError reaches the caller unchanged, while an unreadable item reported as a
  // PathBookmarkError becomes permissionDenied.
  const struct {
    BookmarkCallError failure;
    FilesystemAccessError expected;
  } cases[] = {
      {FilesystemAccessError::unavailable, FilesystemAccessError::unavailable},
      {PathBookmarkError{PathBookmarkError::Code::itemUnreadable, "no"}, FilesystemAccessError::permissionDenied},
  };
  for (const auto& testCase : cases) {
    fake.items().creationFailure = testCase.failure;
    EXPECT_EQ(add("/new"), GrantResult(std::unexpected(testCase.expected)));
    // Uses an id that is stored, so the error comes from the failed preparation and not from an
    // unknown id. The old grant must survive it.
    EXPECT_EQ(replace(storedIDs().front(), "/new"), GrantResult(std::unexpected(testCase.expected)));
  }
  EXPECT_EQ(stored(), before);
  EXPECT_EQ(store.revision(), revision);
}

// Mended: an unreadable list (a newer version's, say) is kept aside before a save replaces it.
TEST_F(AuthorizedRootStoreTest, SetsAnUnreadableListAsideBeforeASaveReplacesIt) {
  // The unknown state "frozen" is enough to make the whole list unreadable.
  const std::string newer = R"([{"id":"grant:x","displayName":"X","bookmark":"","resolutionState":"frozen"}])";
  storeText(newer);
  EXPECT_TRUE(store.loadRecords().empty());
  EXPECT_FALSE(defaults->object(kBackupKey).has_value()) << "reading alone writes nothing";

  knowItem("/p", "id-p");
  ASSERT_TRUE(add("/p"));
  EXPECT_EQ(storedIDs(), Strings{"resource:id-p"}) << "only the new grant is in the list";
  EXPECT_EQ(defaults->object(kBackupKey), DefaultsValue(DefaultsData{newer}));

  // This save replaces a list the store can read, so the earlier backup must not be overwritten.
  store.remove({"resource:id-p"});
  EXPECT_EQ(defaults->object(kBackupKey), DefaultsValue(DefaultsData{newer})) << "a readable list is not set aside";
}

TEST_F(AuthorizedRootStoreTest, ResolvesEveryGrantAndStoresOnlyWhatChanged) {
  knowItem("/p", "id-p");
  ASSERT_TRUE(add("/p"));
  ASSERT_TRUE(add("/gone"));
  // "/gone" has no identity, so its "grant:" id sorts before "resource:id-p" and comes first.
  const std::string goneID = storedIDs().front();
  store.recordAccessFailure({goneID}, FilesystemAccessError::unavailable);
  const auto before = stored();
  std::uint64_t revision = store.revision();
  // Drops the calls made by the two adds, so the log checked below holds just those of the
  // resolution.
  fake.clearCalls();

  auto resolution = resolveAll();
  ASSERT_TRUE(resolution);
  EXPECT_EQ(resolution->roots, std::vector{AuthorizedRoot({"resource:id-p"}, "/p", "p", "id-p")});
  // Both grants get a status, but the unavailable one yields no root.
  ASSERT_EQ(resolution->statuses.size(), 2u);
  EXPECT_EQ(stored(), before) << "nothing changed, nothing written";
  EXPECT_EQ(store.revision(), revision);
  // The fake's bookmark text contains the URL, so this search also catches an attempt to resolve
  // the bookmark of "/gone".
  for (const std::string& call : fake.calls()) {
    EXPECT_EQ(call.find("/gone"), std::string::npos) << "an unavailable grant stays so, untouched: " << call;
  }

  // A new display name is a change worth storing: the pass writes it and the revision goes up by
  // one.
  fake.items().names["/p"] = "Pictures";
  resolution = resolveAll();
  ASSERT_TRUE(resolution);
  EXPECT_EQ(resolution->roots.front().displayName, "Pictures");
  EXPECT_EQ(store.revision(), revision + 1);
  EXPECT_EQ(store.loadRecords().back().displayName, "Pictures");
}

TEST_F(AuthorizedRootStoreTest, AGrantAddedWhileAResolutionWaitsVoidsThatResolution) {
  ASSERT_TRUE(add("/p"));
  fake.items().names["/p"] = "a change the pass would store";
  const auto started = std::make_shared<std::latch>(1);
  const auto release = std::make_shared<std::latch>(1);
  // Blocks only "resolve", so the calls add makes still get through. The hook runs outside the
  // fake's lock; waiting while holding it would block them too.
  fake.items().onCall = [started, release](const std::string& call, const std::string&) {
    if (call == "resolve") {
      started->count_down();
      release->wait();
    }
  };
  bool answered = false;
  std::optional<AuthorizedRootStore::Resolution> resolution;
  store.resolveAll({}, [&](auto answer) {
    answered = true;
    resolution = std::move(answer);
  });
  // Waits until the pass is inside the seam. Without this, the add could finish before the pass
  // begins, and nothing would be voided.
  started->wait();
  ASSERT_TRUE(add("/q"));
  const auto afterAdd = stored();
  release->count_down();
  ASSERT_TRUE(mainQueue.drainUntil([&] { return answered; }, 10s));
  EXPECT_FALSE(resolution.has_value());
  // The changed name of "/p" is not stored either: a voided pass writes nothing over the newer
  // list.
  EXPECT_EQ(stored(), afterAdd);
}

class AuthorizedRootStoreDeadlineTest : public AuthorizedRootStoreTest {
 protected:
  // The base constructor runs before any member of this class exists, so the clock can be passed
  // to it only because it is static.
  AuthorizedRootStoreDeadlineTest() : AuthorizedRootStoreTest(*clock) {}
  // Kept past the test: the abandoned preparation finishes after it.
  inline static const std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

TEST_F(AuthorizedRootStoreDeadlineTest, APreparationThatRunsOutOfTimeIsUnavailableAndStoresNothing) {
  // Shared, because the blocked worker may still be returning from wait() after the test has
  // ended; the hook's copies keep both latches alive.
  const auto started = std::make_shared<std::latch>(1);
  const auto release = std::make_shared<std::latch>(1);
  fake.items().onCall = [started, release](const std::string& call, const std::string&) {
    if (call == "create") {
      started->count_down();
      release->wait();
    }
  };
  std::optional<GrantResult> result;
  store.add("/hung", {}, [&](GrantResult answer) { result = std::move(answer); });
  started->wait();
  // Moves the worker's clock past its deadline at once, after started has shown that the bookmark
  // call is under way.
  clock->advance(4s);
  ASSERT_TRUE(mainQueue.drainUntil([&] { return result.has_value(); }, 10s));
  EXPECT_EQ(*result, GrantResult(std::unexpected(FilesystemAccessError::unavailable)));
  EXPECT_FALSE(stored().has_value());
  // Lets the abandoned worker finish. It comes after the checks, so the answer cannot have come
  // from a completed call.
  release->count_down();
}

TEST_F(AuthorizedRootStoreTest, ACancelledCallerHearsUnavailableOrNothing) {
  std::stop_source stop;
  // Stopped before either call is made, so both begin already cancelled.
  stop.request_stop();
  std::optional<GrantResult> grant;
  store.add("/p", stop.get_token(), [&](GrantResult answer) { grant = std::move(answer); });
  bool answered = false;
  // The flag is set only by an empty answer. A real resolution would leave it false, and the drain
  // below would time out.
  store.resolveAll(stop.get_token(), [&](auto answer) { answered = !answer.has_value(); });
  ASSERT_TRUE(mainQueue.drainUntil([&] { return grant.has_value() && answered; }, 10s));
  EXPECT_EQ(*grant, GrantResult(std::unexpected(FilesystemAccessError::unavailable)));
  EXPECT_FALSE(stored().has_value());
}

}  // namespace
}  // namespace quorrel
