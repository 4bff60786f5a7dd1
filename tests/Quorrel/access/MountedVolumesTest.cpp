/*
 * Drives MountedVolumes with scripted listings, a hand-fired mount observer and a manual clock, so
 * that hangs, late answers and bursts of changes happen in a chosen order. A fired change starts a
 * listing, whose worker blocks until the test answers it by its start number or moves the clock to
 * the four-second deadline. Results come back through the stream or through a direct request
 * answered on the main queue. A listing must have started before the clock moves, or its deadline
 * would not be used up. The last test reads the machine's real mounts.
 */
#include "Quorrel/access/MountedVolumes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/dispatch/Semaphore.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;
using VolumeList = MountedVolumes::VolumeList;

// Volumes made here differ in path and isBrowsable alone, so a whole expected list can be compared
// with ==.
VolumeInfo volumeAt(const std::string& path, bool isBrowsable = true) {
  return VolumeInfo::make(path, ScanRootKind::volume, std::nullopt, path, true, false, false, isBrowsable, "ext4",
                          std::nullopt);
}

// Listings that block until the test answers them, one by one, like a mount table read that
// stalls on a sleeping disk.
class ScriptedListings {
 public:
  // Listings are numbered by arrival: each call appends its promise before it signals, so a test
  // woken by the signal finds that index in the vector. The blocking get() comes after the lock is
  // released; held across it, the mutex would keep answer() out and the listing could not return.
  MountedVolumes::EnumerationWorker worker() {
    return [this](const ScanIOControl&) {
      std::future<VolumeList> answer;
      {
        std::lock_guard lock(mutex_);
        answers_.emplace_back();
        // The future is tied to the promise's shared state, not to its address, so later listings
        // may grow the vector while this one waits.
        answer = answers_.back().get_future();
        started_.signal();
      }
      return answer.get();
    };
  }
  // Waits until listing `index` (from 0) has started.
  void waitForListing(std::size_t index) {
    // Signals already taken are counted, so a second wait for the same index returns at once.
    // After listing 0, a wait for listing 3 takes three more signals.
    while (startedCount_ <= index) {
      ASSERT_TRUE(started_.waitFor(10s)) << "listing " << index << " never started";
      ++startedCount_;
    }
  }
  void answer(std::size_t index, VolumeList volumes) {
    waitForListing(index);
    std::lock_guard lock(mutex_);
    answers_[index].set_value(std::move(volumes));
  }
  // Lets every listing still blocked return, so that no worker outlives the test.
  ~ScriptedListings() {
    std::lock_guard lock(mutex_);
    for (std::promise<VolumeList>& answer : answers_) {
      try {
        answer.set_value({});
      } catch (const std::future_error&) {
        // already answered
      }
    }
  }

 private:
  std::mutex mutex_;
  std::vector<std::promise<VolumeList>> answers_;
  Semaphore started_;
  std::size_t startedCount_ = 0;  // the test's thread only
};

// Stands for the mount-table watcher: the test fires the changes.
struct FakeMountObserver {
  std::mutex mutex;
  std::function<void()> onChange;
  int stops = 0;

  MountedVolumes::MountObserver observer() {
    return [this](std::function<void()> callback) -> MountedVolumes::StopObserving {
      std::lock_guard lock(mutex);
      onChange = std::move(callback);
      return [this] {
        std::lock_guard stopLock(mutex);
        ++stops;
      };
    };
  }
  void fire() {
    // Copied under the lock but called without it: a callback that reached the stop function would
    // otherwise lock the same mutex twice.
    std::function<void()> callback;
    {
      std::lock_guard lock(mutex);
      callback = onChange;
    }
    ASSERT_TRUE(callback) << "monitoring has not started";
    callback();
  }
};

class MountedVolumesTest : public ::testing::Test {
 protected:
  // The calling thread drains the main queue until the reply is in, and returns nullopt if none
  // comes within 10 s. The tests run this on a second thread, so that they can answer the listing
  // or move the clock meanwhile.
  std::optional<VolumeList> currentVolumes(bool includeHidden) {
    std::optional<VolumeList> reply;
    volumes_->currentVolumes(includeHidden, mainQueue_, [&](VolumeList list) { reply = std::move(list); });
    mainQueue_.drainUntil([&] { return reply.has_value(); }, 10s);
    return reply;
  }

  ManualClock clock_;
  MainQueue mainQueue_;
  ScriptedListings listings_;
  FakeMountObserver mounts_;
  // Declared last and so destroyed first: the worker and the observer it was given point into
  // listings_ and mounts_.
  std::shared_ptr<MountedVolumes> volumes_ = MountedVolumes::make(listings_.worker(), mounts_.observer(), clock_);
};

TEST_F(MountedVolumesTest, OnlyTheNewestOfABurstOfListingsReachesTheStreamWhichHidesSystemVolumes) {
  const auto stream = volumes_->volumeUpdates(false);
  listings_.answer(0, {volumeAt("/"), volumeAt("/proc", false)});
  EXPECT_EQ(stream->receive(), (VolumeList{volumeAt("/")}));

  // Each change starts a listing and cancels the one before (waiting for each to start only
  // keeps the test's numbering of the listings in step with their order).
  for (std::size_t event = 1; event <= 3; ++event) {
    mounts_.fire();
    listings_.waitForListing(event);
  }
  // All three are blocked by now, so the two cancelled listings do answer and their lists must be
  // dropped. Of the third list /sys is hidden, which leaves two entries.
  listings_.answer(1, {volumeAt("/"), volumeAt("/first")});
  listings_.answer(2, {volumeAt("/"), volumeAt("/second")});
  listings_.answer(3, {volumeAt("/"), volumeAt("/third"), volumeAt("/sys", false)});
  const std::optional<VolumeList> published = stream->receive();
  ASSERT_TRUE(published);
  ASSERT_EQ(published->size(), 2U);
  EXPECT_EQ(published->at(1).rootURL, "/third");

  // The last good list keeps the hidden volumes for a caller that asks for them.
  mounts_.fire();  // listing 4, left hanging
  listings_.waitForListing(4);
  auto hiddenToo = std::async(std::launch::async, [&] { return currentVolumes(true); });
  listings_.waitForListing(5);
  clock_.advance(4s);
  ASSERT_TRUE(hiddenToo.valid());
  const std::optional<VolumeList> kept = hiddenToo.get();
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->size(), 3U) << "the listing timed out, so the last good list answers, hidden volumes and all";

  volumes_->stopMonitoring();
  listings_.answer(4, {volumeAt("/late")});
  EXPECT_EQ(stream->receive(), std::nullopt) << "the hung listing published nothing, and the stream ended";
}

TEST_F(MountedVolumesTest, AListingThatHangsPastItsDeadlineOrFindsNothingLeavesThePreviousListInPlace) {
  const auto stream = volumes_->volumeUpdates(false);
  listings_.answer(0, {volumeAt("/")});
  ASSERT_TRUE(stream->receive());

  mounts_.fire();
  listings_.waitForListing(1);
  // One millisecond short of the deadline, so the answer still counts; the moves by a full 4 s
  // below show that the deadline itself is already too late.
  clock_.advance(3999ms);
  listings_.answer(1, {volumeAt("/"), volumeAt("/just-in-time")});
  EXPECT_EQ(stream->receive()->back().rootURL, "/just-in-time");

  mounts_.fire();  // listing 2 hangs past its deadline
  listings_.waitForListing(2);
  clock_.advance(4s);
  mounts_.fire();
  listings_.answer(3, {});  // an empty mount table is a failed read: every system has "/"
  mounts_.fire();
  listings_.answer(4, {volumeAt("/"), volumeAt("/newest")});
  EXPECT_EQ(stream->receive()->back().rootURL, "/newest") << "nothing was published in between";
  // This answer must change nothing: the request below times out as well and falls back to
  // /newest, not to /too-late or the empty list.
  listings_.answer(2, {volumeAt("/too-late")});

  auto current = std::async(std::launch::async, [&] { return currentVolumes(false); });
  listings_.waitForListing(5);
  clock_.advance(4s);
  EXPECT_EQ(current.get()->back().rootURL, "/newest");
  volumes_->stopMonitoring();
  EXPECT_EQ(stream->receive(), std::nullopt);
}

TEST_F(MountedVolumesTest, AfterStoppingNoListingPublishesAndTheObserverIsGone) {
  const auto stream = volumes_->volumeUpdates(false);
  // Listing 0 must be running when monitoring stops, to show that a listing already under way is
  // silenced too.
  listings_.waitForListing(0);
  volumes_->stopMonitoring();
  listings_.answer(0, {volumeAt("/")});
  EXPECT_EQ(stream->receive(), std::nullopt);
  auto current = std::async(std::launch::async, [&] { return currentVolumes(false); });
  listings_.answer(1, {volumeAt("/"), volumeAt("/data")});
  EXPECT_EQ(current.get(), (VolumeList{volumeAt("/"), volumeAt("/data")})) << "a current list needs no stream";
  std::lock_guard lock(mounts_.mutex);
  EXPECT_EQ(mounts_.stops, 1);
}

TEST_F(MountedVolumesTest, AFailedFirstListingLeavesTheStreamSilentUntilTheNextChange) {
  const auto stream = volumes_->volumeUpdates(false);
  listings_.waitForListing(0);
  clock_.advance(4s);
  mounts_.fire();
  listings_.answer(1, {volumeAt("/")});
  // With no earlier list to fall back on, the timeout sends nothing: the first value received is
  // listing 1's, not an empty list.
  EXPECT_EQ(stream->receive(), (VolumeList{volumeAt("/")}));
  listings_.answer(0, {volumeAt("/late")});
  volumes_->stopMonitoring();
  EXPECT_EQ(stream->receive(), std::nullopt);
}

TEST(MountedVolumesEnumerationTest, ListsThisMachinesRootAndStopsWhenItsControlIsInactive) {
  struct Control final : ScanIOControl {
    bool isActive = true;
    void sendHeartbeat() const override {}
    bool active() const override { return isActive; }
  } control;
  const VolumeList volumes = MountedVolumes::enumerateVolumes(control);
  const auto root = std::find(volumes.begin(), volumes.end(), volumeAt("/"));
  ASSERT_NE(root, volumes.end());
  EXPECT_EQ(root->rootKind, ScanRootKind::volume);
  EXPECT_EQ(root->backingVolumeURL, "/");
  EXPECT_TRUE(root->isBrowsable);
  control.isActive = false;
  EXPECT_TRUE(MountedVolumes::enumerateVolumes(control).empty());
}

}  // namespace
}  // namespace quorrel
