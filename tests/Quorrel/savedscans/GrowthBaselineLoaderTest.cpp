/*
 * Drives a starting-scan loader against real files in a temporary store and checks the answer, the
 * availability and the running counters after a load. The fixture's `load` helper waits by
 * draining its own main queue on the test's thread, so a load reads like a plain call. Tests that
 * must act in mid-load park it at a checkpoint or hang its injected read, act, and then let it go
 * on. Counters add up over a loader's life, so an expected count also covers the earlier loads of
 * the same test.
 */
#include "Quorrel/savedscans/GrowthBaselineLoader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/savedscans/BaselineStoreTestSupport.h"
#include "core/documents/baseline/BaselineCodec.h"
#include "core/index/tree/IndexTestSupport.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/dispatch/Semaphore.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;
using Loader = GrowthBaselineLoader;
using State = GrowthBaselineAvailability::State;

// Also the key that `save` uses by default, so a loader made with it finds what a plain `save`
// wrote.
constexpr std::string_view kLocation = "path:/home/ann/Photos";
const Timestamp kFirstScan = testing::secondsSinceEpoch(1'765'000'000);

// The file of a starting scan of `key` holding one file of `size` bytes.
std::string startingScan(std::string_view key, Timestamp createdAt, std::int64_t size = 5) {
  // The single child's size is what lets a test tell one scan from another, as with 5 and 9 bytes.
  IndexNode root = testing::directory("Photos");
  root.addChild(testing::file("a.jpg", size));
  auto bytes = BaselineCodec::encode(root, key, createdAt, "1.0", FilesystemMetadataSnapshot::empty());
  EXPECT_TRUE(bytes);
  // A failed encoding is reported by the expectation above, and the caller then goes on with empty
  // bytes.
  return bytes.value_or("");
}

// The counts are passed on by position, so their order must match the fields of Metrics.
// metricsOf(3, 2, 2, 1) stands for three loads that looked, two files read and decoded, one load
// served from the cache, and nothing cancelled or invalidated.
Loader::Metrics metricsOf(std::int64_t checks, std::int64_t reads, std::int64_t decodes, std::int64_t hits,
                          std::int64_t cancellations = 0, std::int64_t invalidations = 0) {
  return {checks, reads, decodes, hits, cancellations, invalidations};
}

class GrowthBaselineLoaderTest : public ::testing::Test {
 protected:
  // Runs one load to its answer. If none comes within ten seconds the expectation fails and the
  // caller gets a cancelled error, which looks the same as a real cancellation, so go by the first
  // failure reported.
  Loader::LoadResult load(Loader& loader, std::stop_token stop = {}) {
    std::optional<Loader::LoadResult> result;
    loader.load(stop, mainQueue, [&](Loader::LoadResult outcome) { result = std::move(outcome); });
    EXPECT_TRUE(mainQueue.drainUntil([&] { return result.has_value(); }, 10s));
    return result.value_or(std::unexpected(GrowthBaselineLoadError::cancelled()));
  }

  // The store names the file after `createdAt` and picks the folder from `key`. The bytes may
  // disagree with either, which is how tests save a damaged scan or one with another date in its
  // header.
  std::string save(std::string_view bytes, Timestamp createdAt, std::string_view key = kLocation) {
    auto url = folder.store.write(bytes, key, createdAt);
    EXPECT_TRUE(url);
    return url.value_or("");
  }

  // A hook that parks a load after its read until the test calls `resume`.
  Loader::CheckpointHook parkAfterDataRead() {
    return [this](Loader::Checkpoint checkpoint, Loader::Resume next) {
      if (checkpoint != Loader::Checkpoint::afterDataRead) {
        next();
        return;
      }
      // Stored before the signal, so a test that has waited on `parked` finds it set. The parked
      // load does not hold up the loader, which still answers `state` and `invalidate`.
      resume = std::move(next);
      parked.signal();
    };
  }

  // Each loader is a local of its test body, so it is destroyed before these members, which it
  // uses.
  testing::BaselineStoreFolder folder;
  MainQueue mainQueue;
  Semaphore parked;
  Loader::Resume resume;
};

// Having no starting scan is a successful answer without a value, not an error. The check is
// counted, but with no file there is nothing to read or decode.
TEST_F(GrowthBaselineLoaderTest, ALocationWithoutStartingScansHasNone) {
  Loader loader(folder.store, std::string(kLocation));
  EXPECT_EQ(load(loader), Loader::LoadResult(std::nullopt));
  const auto state = loader.state().get();
  EXPECT_EQ(state.availability, GrowthBaselineAvailability::of(State::absent));
  EXPECT_EQ(state.metrics, metricsOf(1, 0, 0, 0));
}

// The counters grow in three steps. The first load checks, reads and decodes; the second checks,
// finds the same file and uses the cache, giving (2, 1, 1, 1); the third finds a newer file and
// reads it, giving (3, 2, 2, 1).
TEST_F(GrowthBaselineLoaderTest, LoadsTheNewestFileOnceAndTheNextNewOneWhenItComes) {
  Loader loader(folder.store, std::string(kLocation));
  // Named after another time than its header's: the header's date counts.
  const std::string first = save(startingScan(kLocation, kFirstScan), kFirstScan + 1h);
  auto loaded = load(loader);
  ASSERT_TRUE(loaded && *loaded);
  EXPECT_EQ((*loaded)->revision, (GrowthBaselineRevision{first, kFirstScan}));
  ASSERT_EQ((*loaded)->root->children.size(), 1u);
  EXPECT_EQ((*loaded)->root->children[0].size, 5);

  auto again = load(loader);
  EXPECT_EQ(again, loaded);
  EXPECT_EQ((*again)->root, (*loaded)->root) << "the cached tree itself, not a copy";
  EXPECT_EQ(loader.state().get().metrics, metricsOf(2, 1, 1, 1));

  // Two hours is later than the first file both by name (one hour past kFirstScan) and by header
  // (kFirstScan itself).
  const std::string second = save(startingScan(kLocation, kFirstScan + 2h, 9), kFirstScan + 2h);
  auto newer = load(loader);
  ASSERT_TRUE(newer && *newer);
  EXPECT_EQ((*newer)->revision, (GrowthBaselineRevision{second, kFirstScan + 2h}));
  const auto state = loader.state().get();
  EXPECT_EQ(state.metrics, metricsOf(3, 2, 2, 1));
  EXPECT_EQ(state.availability, GrowthBaselineAvailability::available((*newer)->revision));
}

// A failed load changes the availability but not the cache, so a filled `cached` does not prove
// that the last load worked.
TEST_F(GrowthBaselineLoaderTest, ADamagedNewestFileFailsAndKeepsTheEarlierLoad) {
  Loader loader(folder.store, std::string(kLocation));
  save(startingScan(kLocation, kFirstScan), kFirstScan);
  auto good = load(loader);
  ASSERT_TRUE(good && *good);

  std::string damaged = startingScan(kLocation, kFirstScan + 1h);
  // Cutting off the tail makes decoding report truncation, and the load passes that error on
  // unchanged.
  damaged.resize(damaged.size() - 3);
  save(damaged, kFirstScan + 1h);
  auto failed = load(loader);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), GrowthBaselineLoadError{BaselineDecodeError::truncated()});
  const auto state = loader.state().get();
  EXPECT_EQ(state.availability, GrowthBaselineAvailability::of(State::failed));
  EXPECT_EQ(state.cached, *good) << "no older file is tried, and the earlier load stays";
}

TEST_F(GrowthBaselineLoaderTest, AFileThatCannotBeReadFailsWithItsError) {
  // The path "x" is not that of the saved file, so a matching error must come from the injected
  // reader.
  const FileError denied = FileError::fromErrno(EACCES, "read", "x");
  Loader loader(
      folder.store, std::string(kLocation), [&](const std::string&) { return std::expected<std::string, FileError>(std::unexpected(denied)); },
      [](std::string_view bytes) { return BaselineCodec::decode(bytes); });
  // A file has to be there, or the load would end as absent without calling the reader.
  save(startingScan(kLocation, kFirstScan), kFirstScan);
  auto failed = load(loader);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), GrowthBaselineLoadError{denied});
  EXPECT_EQ(failed.error().codeText(), "file_system");
}

// The manual clock makes the deadline pass when the test says so, with no real waiting for it.
TEST_F(GrowthBaselineLoaderTest, AHungReadLeavesTheQueueServingAndTimesOut) {
  // Kept past the test, as the abandoned read may be.
  static const auto clock = std::make_shared<ManualClock>();
  // Shared with the read's closure by value, because that read may outlive the locals of this
  // test.
  const auto entered = std::make_shared<Semaphore>();
  const auto release = std::make_shared<Semaphore>();
  const std::string url = save(startingScan(kLocation, kFirstScan), kFirstScan);
  Loader loader(
      folder.store, std::string(kLocation),
      [entered, release](const std::string&) -> std::expected<std::string, FileError> {
        entered->signal();
        EXPECT_TRUE(release->waitFor(30s)) << "the test releases the hung read";
        return std::string();
      },
      [](std::string_view bytes) { return BaselineCodec::decode(bytes); }, {}, *clock);
  std::optional<Loader::LoadResult> result;
  loader.load({}, mainQueue, [&](Loader::LoadResult outcome) { result = std::move(outcome); });
  // The read must have begun before the state is looked at and the clock is moved, or the load
  // might not have got that far.
  ASSERT_TRUE(entered->waitFor(10s));

  auto state = loader.state();
  ASSERT_EQ(state.wait_for(10s), std::future_status::ready) << "the queue answers while the read hangs";
  EXPECT_EQ(state.get().availability, GrowthBaselineAvailability::of(State::loading));
  clock->advance(std::chrono::duration_cast<Clock::Duration>(
      std::chrono::duration<double>(Loader::fileCallDeadlineSeconds)));
  ASSERT_TRUE(mainQueue.drainUntil([&] { return result.has_value(); }, 10s));
  ASSERT_FALSE(*result);
  EXPECT_EQ(result->error(), GrowthBaselineLoadError{FileError::fromErrno(ETIMEDOUT, "read", url)});
  EXPECT_EQ(std::get<FileError>(result->error().payload).kind(), FileErrorCode::timedOut);
  EXPECT_EQ(loader.state().get().availability, GrowthBaselineAvailability::of(State::failed));
  // Lets the abandoned read end, now that the load has already failed.
  release->signal();
}

TEST_F(GrowthBaselineLoaderTest, AnotherLocationsStartingScanInASharedFolderCountsAsNone) {
  // The premise of this test: both keys give one folder name, so the folder cannot tell whose scan
  // it holds and the key encoded in the file has to.
  ASSERT_EQ(BaselineStore::locationDirectoryName("path:/a/b"), BaselineStore::locationDirectoryName("path:/a_b"));
  save(startingScan("path:/a_b", kFirstScan), kFirstScan, "path:/a_b");
  Loader loader(folder.store, "path:/a/b");
  EXPECT_EQ(load(loader), Loader::LoadResult(std::nullopt));
  EXPECT_EQ(loader.state().get().availability, GrowthBaselineAvailability::of(State::absent));

  Loader owner(folder.store, "path:/a_b");
  auto own = load(owner);
  EXPECT_TRUE(own && *own) << "its own location loads it";
}

TEST_F(GrowthBaselineLoaderTest, AnInvalidationWhileALoadWaitsCancelsIt) {
  save(startingScan(kLocation, kFirstScan), kFirstScan);
  Loader loader(folder.store, std::string(kLocation), parkAfterDataRead());
  std::optional<Loader::LoadResult> result;
  loader.load({}, mainQueue, [&](Loader::LoadResult outcome) { result = std::move(outcome); });
  ASSERT_TRUE(parked.waitFor(10s));
  loader.invalidate();
  // Waiting for the state makes sure the invalidation is done before the load resumes; otherwise
  // the two would race.
  EXPECT_EQ(loader.state().get().generation, 1u) << "the invalidation ran while the load waited";
  resume();
  ASSERT_TRUE(mainQueue.drainUntil([&] { return result.has_value(); }, 10s));
  ASSERT_FALSE(*result);
  EXPECT_EQ(result->error().code(), GrowthBaselineLoadErrorCode::cancelled);
  const auto state = loader.state().get();
  EXPECT_EQ(state.availability, GrowthBaselineAvailability::of(State::unchecked));
  EXPECT_FALSE(state.cached);
  // One check and one read but no decode: the resumed load stops before it decodes what it has
  // read.
  EXPECT_EQ(state.metrics, metricsOf(1, 1, 0, 0, 1, 1));
}

TEST_F(GrowthBaselineLoaderTest, ALoadOfAStoppedCallerIsCancelledBeforeItLooks) {
  save(startingScan(kLocation, kFirstScan), kFirstScan);
  Loader loader(folder.store, std::string(kLocation));
  ASSERT_TRUE(load(loader));
  std::stop_source stopped;
  stopped.request_stop();
  auto cancelled = load(loader, stopped.get_token());
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(cancelled.error(), GrowthBaselineLoadError::cancelled());
  const auto state = loader.state().get();
  EXPECT_EQ(state.availability.state, State::available) << "what it was before the load";
  // The check, read and decode all belong to the first load. The stopped one adds a cancellation
  // and nothing else.
  EXPECT_EQ(state.metrics, metricsOf(1, 1, 1, 0, 1, 0));
}

// The caller may drop its reply queue as soon as its stop returns: the answer is posted by then
// and the load, still under way, sends nothing more.
TEST_F(GrowthBaselineLoaderTest, AStopAnswersBeforeItReturnsAndTheLoadSendsNothingAfter) {
  save(startingScan(kLocation, kFirstScan), kFirstScan);
  Loader loader(folder.store, std::string(kLocation), parkAfterDataRead());
  std::stop_source stop;
  // A list rather than an optional, so that a second answer would show as a size of 2.
  std::vector<Loader::LoadResult> answers;
  loader.load(stop.get_token(), mainQueue, [&](Loader::LoadResult outcome) { answers.push_back(std::move(outcome)); });
  ASSERT_TRUE(parked.waitFor(10s));
  stop.request_stop();
  // A plain drain does not wait for later work, so the answer must already be on the queue when
  // `request_stop` returns.
  mainQueue.drain();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], Loader::LoadResult(std::unexpected(GrowthBaselineLoadError::cancelled())));

  resume();
  EXPECT_EQ(loader.state().get().metrics.cancellationCount, 1) << "the load reached its next step";
  // Delivers whatever the resumed load might have posted, so that the count below would catch it.
  mainQueue.drain();
  EXPECT_EQ(answers.size(), 1u);
}

}  // namespace
}  // namespace quorrel
