/*
 * Tests the worker that turns stored bookmarks into usable roots and prepares new ones, with a
 * fake in place of the platform calls. The table tests call the worker's static functions directly
 * and compare the results and the exact list of calls made. The deadline tests go through a worker
 * object instead: its answers arrive on a MainQueue that the test drains, and time moves when the
 * test advances a manual clock. There the fake's call hook holds a call open, so the test must
 * know the call has begun before it moves the clock.
 */
#include "Quorrel/access/AuthorizedRootBookmarkWorker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <latch>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"
#include "tests/Quorrel/access/FakeResourceAPI.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;
using testing::FakeResourceAPI;
using Calls = std::vector<std::string>;
using Worker = AuthorizedRootBookmarkWorker;
using ResolutionState = AuthorizedRootResolutionState;

// Stands in for the control a running pass is given. The counter is mutable because sendHeartbeat
// is const, and clearing isActive lets a test check that no call is made for a pass that has
// ended.
struct CountingControl final : ScanIOControl {
  void sendHeartbeat() const override { ++heartbeats; }
  bool active() const override { return isActive; }
  mutable int heartbeats = 0;
  bool isActive = true;
};

// The digit completes the twelve of the last group, so `number` must be from 0 to 9; 10 would make
// the group thirteen digits long.
Uuid displayIDNumber(int number) {
  return *Uuid::fromText("00000000-0000-0000-0000-00000000000" + std::to_string(number));
}

// The name "old name" lets a test see whether the worker replaced it. Each record starts with
// display id 1 and a bookmark numbered 0, so a renewed bookmark, numbered 1, can be told from the
// stored one.
AuthorizedRootRecord grantRecord(std::string id, std::string url, std::optional<std::string> identity,
                                 ResolutionState state = ResolutionState::valid) {
  return {{std::move(id)}, "old name", std::move(identity), FakeResourceAPI::bookmarkText(0, url), state,
          displayIDNumber(1)};
}

// Each row resolves a single record. The expected calls are compared in order, which also pins
// that an access that was started is stopped as the last step, even when renewal fails or the item
// turns out to be another one.
TEST(BookmarkWorkerResolutionTest, TurnsEachRecordIntoItsNewStateAndRoot) {
  const std::string photos = "/media/disk/photos";
  const std::string bookmark = FakeResourceAPI::bookmarkText(0, photos);
  // The resolved path ends in a slash, while the expected calls and root use the path without it,
  // so the stale rows also check that the path is cleaned.
  const BookmarkResolution staleResolution{photos + "/", true};
  const struct {
    const char* what;
    AuthorizedRootRecord record;
    std::function<void(FakeResourceAPI::Items&)> setUp;
    ResolutionState expectedState;
    std::string expectedBookmark;
    std::optional<std::string> expectedIdentity;
    bool givesRoot;
    Calls expectedCalls;
  } cases[] = {
      {"a good bookmark; an item without a name is named by its last component",
       grantRecord("resource:p", photos, "id-p", ResolutionState::staleRenewed),
       [&](auto& items) { items.identities[photos] = "id-p"; }, ResolutionState::valid, bookmark, "id-p", true,
       {"resolve " + bookmark, "start " + photos, "identity " + photos, "name " + photos, "stop " + photos}},
      {"stale, same item: renewed while access is started",
       grantRecord("resource:p", photos, "id-p"),
       [&](auto& items) {
         // The identity matches the record's, so renewal is allowed. "create" has to come before
         // "stop" because the new bookmark is made while access is still held.
         items.identities[photos] = "id-p";
         items.resolutions[bookmark] = staleResolution;
       },
       ResolutionState::staleRenewed, FakeResourceAPI::bookmarkText(1, photos), "id-p", true,
       {"resolve " + bookmark, "start " + photos, "identity " + photos, "name " + photos, "create " + photos,
        "stop " + photos}},
      {"stale, another item: replaced, and no new bookmark",
       grantRecord("resource:p", photos, "id-p"),
       [&](auto& items) {
         // The item found now has another identity than the recorded "id-p". The record keeps its
         // old bookmark and identity, and the absence of "create" shows that the identity is
         // compared before any renewal.
         items.identities[photos] = "id-other";
         items.resolutions[bookmark] = staleResolution;
       },
       ResolutionState::replaced, bookmark, "id-p", false,
       {"resolve " + bookmark, "start " + photos, "identity " + photos, "name " + photos, "stop " + photos}},
      {"a record without an identity adopts the item's", grantRecord("grant:1", photos, std::nullopt),
       [&](auto& items) { items.identities[photos] = "id-p"; }, ResolutionState::valid, bookmark, "id-p", true,
       {"resolve " + bookmark, "start " + photos, "identity " + photos, "name " + photos, "stop " + photos}},
      {"an item without an identity is not called replaced", grantRecord("resource:p", photos, "id-p"),
       [](auto&) {}, ResolutionState::valid, bookmark, "id-p", true,
       {"resolve " + bookmark, "start " + photos, "identity " + photos, "name " + photos, "stop " + photos}},
      {"a replaced record is copied without a call", grantRecord("resource:p", photos, "id-p", ResolutionState::replaced),
       [](auto&) {}, ResolutionState::replaced, bookmark, "id-p", false, {}},
      {"an unavailable record stays so", grantRecord("resource:p", photos, "id-p", ResolutionState::unavailable),
       [](auto&) {}, ResolutionState::unavailable, bookmark, "id-p", false, {}},
      {"resolving fails as unavailable", grantRecord("resource:p", photos, "id-p"),
       [&](auto& items) { items.resolutions[bookmark] = std::unexpected(BookmarkCallError(FilesystemAccessError::unavailable)); },
       ResolutionState::unavailable, bookmark, "id-p", false, {"resolve " + bookmark}},
      {"resolving fails otherwise", grantRecord("resource:p", photos, "id-p"),
       [&](auto& items) {
         // This error is of the other kind a call can return, and it asks for a new grant; the row
         // above, with FilesystemAccessError::unavailable, leads to the unavailable state.
         items.resolutions[bookmark] =
             std::unexpected(BookmarkCallError(PathBookmarkError{PathBookmarkError::Code::itemMissing, "gone"}));
       },
       ResolutionState::needsReauthorization, bookmark, "id-p", false, {"resolve " + bookmark}},
      {"access refused", grantRecord("resource:p", photos, "id-p"),
       [&](auto& items) { items.refusedURLs.insert(photos); }, ResolutionState::needsReauthorization, bookmark,
       "id-p", false, {"resolve " + bookmark, "start " + photos}},
      {"a stale bookmark that cannot be renewed", grantRecord("resource:p", photos, "id-p"),
       [&](auto& items) {
         // No identity is set for the item, which does not count as replaced, so the pass gets as
         // far as "create" and fails there.
         items.resolutions[bookmark] = staleResolution;
         items.creationFailure = BookmarkCallError(FilesystemAccessError::permissionDenied);
       },
       ResolutionState::needsReauthorization, bookmark, "id-p", false,
       {"resolve " + bookmark, "start " + photos, "identity " + photos, "name " + photos, "create " + photos,
        "stop " + photos}},
  };
  for (const auto& testCase : cases) {
    // A fresh fake for each row keeps set-up and recorded calls from leaking into the next one.
    const FakeResourceAPI fake;
    testCase.setUp(fake.items());
    CountingControl control;
    const AuthorizedRootResolutionPlan plan = Worker::resolveRecords({testCase.record}, fake.api(), control);
    ASSERT_EQ(plan.records.size(), 1u) << testCase.what;
    const AuthorizedRootRecord& record = plan.records.front();
    EXPECT_EQ(record.resolutionState, testCase.expectedState) << testCase.what;
    EXPECT_EQ(record.bookmark, testCase.expectedBookmark) << testCase.what;
    EXPECT_EQ(record.resourceIdentity, testCase.expectedIdentity) << testCase.what;
    // None of the rows gives the item a name, so a resolved record takes "photos", the last part
    // of its path, and any other record keeps the name it had.
    EXPECT_EQ(record.displayName, testCase.givesRoot ? "photos" : "old name") << testCase.what;
    EXPECT_EQ(fake.calls(), testCase.expectedCalls) << testCase.what;
    // The heartbeat is expected even in the rows where the record is copied without a call.
    EXPECT_EQ(control.heartbeats, 1) << testCase.what;
    // This has to be an ASSERT, because front() on an empty vector below would be undefined.
    ASSERT_EQ(plan.roots.size(), testCase.givesRoot ? 1u : 0u) << testCase.what;
    if (testCase.givesRoot) {
      EXPECT_EQ(plan.roots.front(), AuthorizedRoot(record.id, photos, "photos", testCase.expectedIdentity))
          << testCase.what;
    }
    // A status is expected for the record whether or not it gave a root.
    ASSERT_EQ(plan.statuses.size(), 1u);
    EXPECT_EQ(plan.statuses.front(),
              (AuthorizedRootAuthorizationStatus{record.displayID, record.displayName, record.resolutionState, record.id}));
  }
}

// The input order is b, a, c and the display ids are 1, 3, 2. Sorting by id gives a, b, c and
// sorting by display id gives b, c, a, so the three orders differ and none can pass for another.
TEST(BookmarkWorkerResolutionTest, OrdersRecordsAndRootsByIdAndStatusesByDisplayIdBytes) {
  const FakeResourceAPI fake;
  fake.items().names["/b"] = "Bee";
  // The third record is already replaced, so three records give two roots but still three
  // statuses.
  std::vector<AuthorizedRootRecord> records{grantRecord("grant:b", "/b", std::nullopt),
                                            grantRecord("grant:a", "/a", std::nullopt),
                                            grantRecord("grant:c", "/c", std::nullopt, ResolutionState::replaced)};
  records[0].displayID = displayIDNumber(1);
  records[1].displayID = displayIDNumber(3);
  records[2].displayID = displayIDNumber(2);
  CountingControl control;
  const auto plan = Worker::resolveRecords(records, fake.api(), control);

  ASSERT_EQ(plan.records.size(), 3u);
  EXPECT_EQ(plan.records[0].id.rawValue, "grant:a");
  EXPECT_EQ(plan.records[1].id.rawValue, "grant:b");
  EXPECT_EQ(plan.records[2].id.rawValue, "grant:c");
  ASSERT_EQ(plan.roots.size(), 2u);
  // "/a" has no name set and is called by its last component, while "/b" takes the name "Bee"
  // given above.
  EXPECT_EQ(plan.roots[0], AuthorizedRoot({"grant:a"}, "/a", "a", std::nullopt));
  EXPECT_EQ(plan.roots[1], AuthorizedRoot({"grant:b"}, "/b", "Bee", std::nullopt));
  ASSERT_EQ(plan.statuses.size(), 3u);
  EXPECT_EQ(plan.statuses[0].authorizationID.rawValue, "grant:b");
  EXPECT_EQ(plan.statuses[1].authorizationID.rawValue, "grant:c");
  EXPECT_EQ(plan.statuses[2].authorizationID.rawValue, "grant:a");
  EXPECT_EQ(control.heartbeats, 3) << "every record gets its own deadline";

  // With an inactive control the plan comes back without records, rather than with the old ones
  // copied, and the fake sees no call.
  control.isActive = false;
  fake.clearCalls();
  EXPECT_TRUE(Worker::resolveRecords(records, fake.api(), control).records.empty());
  EXPECT_TRUE(fake.calls().empty());
}

// Preparing creates the bookmark first and starts access afterwards, so the refused row still
// lists "create" before "start", and a failed creation ends the list at once.
TEST(BookmarkWorkerPreparationTest, PreparesAChosenLocationOrSaysWhyNot) {
  const std::string photos = "/media/disk/photos";
  const struct {
    const char* what;
    std::function<void(FakeResourceAPI::Items&)> setUp;
    AuthorizedRootPreparationResult expected;
    Calls expectedCalls;
  } cases[] = {
      {"prepared, with the item's identity and name",
       [&](auto& items) {
         items.identities[photos] = "id-p";
         items.names[photos] = "Photos";
       },
       AuthorizedRootPreparedAuthorization{photos, FakeResourceAPI::bookmarkText(1, photos), "id-p", "Photos"},
       {"create " + photos, "start " + photos, "identity " + photos, "name " + photos, "stop " + photos}},
      {"a creation failure of ours passes unchanged",
       [](auto& items) { items.creationFailure = BookmarkCallError(FilesystemAccessError::unavailable); },
       FilesystemAccessError::unavailable, {"create " + photos}},
      {"a platform failure becomes permission denied",
       [](auto& items) {
         // A PathBookmarkError is turned into permissionDenied, while the FilesystemAccessError in
         // the row above reaches the caller as it is.
         items.creationFailure = BookmarkCallError(PathBookmarkError{PathBookmarkError::Code::itemUnreadable, "no"});
       },
       FilesystemAccessError::permissionDenied, {"create " + photos}},
      {"access refused", [&](auto& items) { items.refusedURLs.insert(photos); }, FilesystemAccessError::permissionDenied,
       {"create " + photos, "start " + photos}},
  };
  for (const auto& testCase : cases) {
    const FakeResourceAPI fake;
    testCase.setUp(fake.items());
    // The location is passed as "/media/disk/photos/./", yet the expected calls and result hold
    // "/media/disk/photos", so the path must be cleaned before the first call.
    EXPECT_EQ(Worker::prepare(photos + "/./", fake.api(), CountingControl()), testCase.expected) << testCase.what;
    EXPECT_EQ(fake.calls(), testCase.expectedCalls) << testCase.what;
  }

  const FakeResourceAPI fake;
  CountingControl inactive;
  inactive.isActive = false;
  EXPECT_EQ(Worker::prepare(photos, fake.api(), inactive), AuthorizedRootPreparationResult(FilesystemAccessError::unavailable));
  EXPECT_TRUE(fake.calls().empty());
}

// Counts the resolve calls that reached the seam, so that a test advances its clock only once
// the next one is asleep on it.
class EnteredCalls {
 public:
  void enter() {
    const std::lock_guard lock(mutex_);
    ++count_;
    changed_.notify_all();
  }
  // False when the calls stop coming (a pass that ended early) within ten seconds of real time.
  bool waitFor(int count) {
    std::unique_lock lock(mutex_);
    // The count is never reset and the test is "at least", so a call that entered before the wait
    // began is not missed.
    return changed_.wait_for(lock, 10s, [&] { return count_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

// Each resolve call sleeps on the test clock for 3 seconds, or 5 for the bookmark of "/slow".
// Held by the seam's copies, which may outlive the test on an abandoned worker.
struct SlowResolution {
  ManualClock clock;
  EnteredCalls entered;
};

// The hook owns a share of `slow`, so the clock and the counter live as long as any copy of the
// hook does.
FakeResourceAPI slowResolvingSeam(const std::shared_ptr<SlowResolution>& slow) {
  FakeResourceAPI fake;
  fake.items().onCall = [slow](const std::string& call, const std::string& argument) {
    if (call == "resolve") {
      // Entering is reported before the sleep begins, so a test must also wait for the sleeper on
      // the clock before advancing it.
      slow->entered.enter();
      // The two lengths lie on either side of the four-second deadline: 3 s fits within it and 5 s
      // does not.
      slow->clock.sleepUntil(slow->clock.now() + (argument.ends_with("/slow") ? 5s : 3s), {});
    }
  };
  return fake;
}

// Ten records of 3 s take 30 s on the test clock, far past one deadline of 4 s, so the first pass
// can succeed only if the deadline starts anew for each record.
TEST(BookmarkWorkerDeadlineTest, EveryRecordGetsFourSecondsSoOnlyASlowerOneEndsThePass) {
  const auto slow = std::make_shared<SlowResolution>();
  const FakeResourceAPI fake = slowResolvingSeam(slow);
  const Worker worker(fake.api(), slow->clock);
  MainQueue caller;

  std::vector<AuthorizedRootRecord> tenRecords;
  for (int index = 0; index < 10; ++index) {
    tenRecords.push_back(grantRecord("grant:" + std::to_string(index), "/r" + std::to_string(index), std::nullopt));
  }
  std::optional<ScanIOResult<AuthorizedRootResolutionPlan>> result;
  worker.resolve(tenRecords, {}, caller, [&](auto answer) { result = std::move(answer); });
  for (int index = 1; index <= 10; ++index) {
    ASSERT_TRUE(slow->entered.waitFor(index)) << "the pass ended before record " << index;
    // The sleep's end is computed from the clock's time when it begins. Advancing earlier would
    // push that end 3 s further on, and the call would sleep through this step.
    slow->clock.waitForSleepers(1);
    slow->clock.advance(3s);
  }
  ASSERT_TRUE(caller.drainUntil([&] { return result.has_value(); }, 10s));
  ASSERT_TRUE(result->hasValue()) << rawValue(result->outcome());
  EXPECT_EQ(result->value().roots.size(), 10u);

  result.reset();
  worker.resolve({grantRecord("grant:slow", "/slow", std::nullopt)}, {}, caller,
                 [&](auto answer) { result = std::move(answer); });
  // The same counter already stands at ten from the first pass, so the slow call is the eleventh.
  ASSERT_TRUE(slow->entered.waitFor(11));
  slow->clock.waitForSleepers(1);
  // One millisecond short of the deadline; draining the queue next gives an early answer the
  // chance to show itself.
  slow->clock.advance(3999ms);
  caller.drain();
  EXPECT_FALSE(result.has_value()) << "still within the deadline";
  // The total is now 5000 ms, past the 4 s deadline and also the end of the 5 s sleep, so the late
  // call can wake and finish while the outcome is still a timeout.
  slow->clock.advance(1001ms);
  ASSERT_TRUE(caller.drainUntil([&] { return result.has_value(); }, 10s));
  EXPECT_EQ(result->outcome(), ScanIOOutcome::timedOut);
}

// Here the call blocks on a real latch instead of the clock, so advancing the time cannot end it,
// and the answer has to come while it is still blocked.
TEST(BookmarkWorkerDeadlineTest, APreparationPastFourSecondsTimesOutWhileTheCallFinishesAlone) {
  const auto clock = std::make_shared<ManualClock>();
  // Both latches are shared with the hook, since the blocked call may still be using them when the
  // test body returns.
  const auto started = std::make_shared<std::latch>(1);
  const auto release = std::make_shared<std::latch>(1);
  FakeResourceAPI fake;
  fake.items().onCall = [started, release](const std::string& call, const std::string&) {
    if (call == "create") {
      started->count_down();
      release->wait();
    }
  };
  const Worker worker(fake.api(), *clock);
  MainQueue caller;
  std::optional<ScanIOResult<AuthorizedRootPreparationResult>> result;
  worker.prepareAuthorization("/hung", {}, caller, [&](auto answer) { result = std::move(answer); });
  // The clock moves only once "create" is running, so the timeout falls on a call in progress.
  started->wait();
  // Exactly 4 s is enough to time out, where 3999 ms in the test above was not.
  clock->advance(4s);
  ASSERT_TRUE(caller.drainUntil([&] { return result.has_value(); }, 10s));
  EXPECT_EQ(result->outcome(), ScanIOOutcome::timedOut);
  // Lets the blocked call return, so that it does not hold its thread after the test.
  release->count_down();
}

}  // namespace
}  // namespace quorrel
