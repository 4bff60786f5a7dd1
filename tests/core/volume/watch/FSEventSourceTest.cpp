/*
 * Checks how raw file events become batches for a consumer and how that stream of batches ends.
 * Scripted streams supply the events and a manual clock the time, so a test decides when events
 * arrive and when a window closes. Events pass from deliver() to the source's own queue, gather
 * there until the window closes, and leave through the delivery buffer that next() reads. start()
 * and stop() answer through callbacks, and the tests wait for these before they go on.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <future>

#include "core/volume/watch/FSEventSource.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/fsevents/FileEventFlags.h"
#include "platform/fsevents/ScriptedFileEventStreams.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using testing::TemporaryDirectory;

// Both the default window length and the step by which closeWindow() advances the clock. The two
// must agree, or the window would stay open.
constexpr auto kCoalescing = std::chrono::seconds(1);

struct ScriptedSource {
  explicit ScriptedSource(const std::string& root, Clock::Duration coalescing = kCoalescing) {
    FSEventSource::Options options;
    options.rootPath = root;
    options.coalescingLatency = coalescing;
    options.clock = &clock;
    options.streamFactory = streams->factory();
    source = FSEventSource::make(std::move(options));
  }

  void start() {
    std::promise<void> started;
    // Capturing the local promise by reference holds because the next line waits until the
    // callback has run.
    source->start([&] { started.set_value(); });
    started.get_future().get();
  }

  // The consumer's next event, waiting for it.
  std::optional<FSEventStreamEvent> next() {
    // Shared with the callback, so the promise lives as long as whoever holds the callback, and
    // the callback itself can be copied.
    auto reply = std::make_shared<std::promise<std::optional<FSEventStreamEvent>>>();
    auto answer = reply->get_future();
    source->delivery()->next([reply](std::optional<FSEventStreamEvent> event) { reply->set_value(std::move(event)); });
    return answer.get();
  }

  // Lets the source's queue take the posted events, then closes the coalescing window.
  void closeWindow() {
    // Must come first: the timer is set on the source's queue, and advancing the clock before that
    // would let the time pass without closing anything.
    clock.waitForPendingTasks(1);
    clock.advance(kCoalescing);
  }

  // The source keeps a pointer to this clock, so the clock is declared before it and outlives it.
  ManualClock clock;
  std::shared_ptr<ScriptedFileEventStreams> streams = ScriptedFileEventStreams::make();
  std::shared_ptr<FSEventSource> source;
};

// Anything but a batch is reported as a failure and answered with an empty batch, so the caller
// goes on to its own checks instead of ending in an exception from std::get.
FSEventBatch batchOf(const std::optional<FSEventStreamEvent>& event) {
  EXPECT_TRUE(event && std::holds_alternative<FSEventBatch>(event->value));
  return event && std::holds_alternative<FSEventBatch>(event->value) ? std::get<FSEventBatch>(event->value)
                                                                     : FSEventBatch{};
}

TEST(FSEventSourceTest, DeltaKindsAndStreamFlagsFollowTheEventBits) {
  struct Case {
    std::uint32_t flags;
    FSDelta::Kind kind;
  };
  // The order of precedence shows in the combined cases: a rename wins over created and removed,
  // and created wins over removed. Bits that match none of these, such as a changed root, count as
  // a modification.
  const Case cases[] = {
      {FileEventFlags::itemCreated, FSDelta::Kind::added},
      {FileEventFlags::itemCreated | FileEventFlags::itemRemoved, FSDelta::Kind::added},
      {FileEventFlags::itemRemoved, FSDelta::Kind::removed},
      {FileEventFlags::itemRenamed | FileEventFlags::itemCreated | FileEventFlags::itemRemoved, FSDelta::Kind::renamed},
      {FileEventFlags::itemModified, FSDelta::Kind::modified},
      {FileEventFlags::rootChanged, FSDelta::Kind::modified},
  };
  for (const Case& entry : cases) {
    EXPECT_EQ(fsDeltaKindFromEventFlags(entry.flags), entry.kind) << entry.flags;
  }
  // itemIsDir describes the item rather than the stream, so it yields no flag.
  EXPECT_EQ(fsEventFlagsFromEventFlags(FileEventFlags::kernelDropped | FileEventFlags::mustScanSubDirs |
                                       FileEventFlags::itemIsDir),
            (FSEventFlags{FSEventFlag::kernelDropped, FSEventFlag::mustScanSubDirs}));
}

TEST(FSEventSourceTest, CoalescesAWindowIntoOneBatchWithTheNewestDeltaPerPathAtItsFirstPlace) {
  TemporaryDirectory root;
  ScriptedSource scripted(root.path());
  scripted.start();
  // Path a comes twice. It keeps the first place but takes the kind and the flags of its last
  // event, so nothing of itemCreated is left in its delta.
  ASSERT_TRUE(scripted.streams->deliver({{root / "a", FileEventFlags::itemCreated, 0},
                                         {root / "b", FileEventFlags::itemCreated, 0},
                                         {root / "a", FileEventFlags::itemRemoved, 0}}));
  // A second delivery within the same window joins the batch. Its mustScanSubDirs becomes a flag
  // of the whole batch, and c is still listed as a delta.
  ASSERT_TRUE(scripted.streams->deliver({{root / "c", FileEventFlags::mustScanSubDirs, 0}}));
  scripted.closeWindow();

  const FSEventBatch batch = batchOf(scripted.next());
  ASSERT_EQ(batch.deltas.size(), 3u);
  EXPECT_EQ(batch.deltas[0], (FSDelta{root / "a", FSDelta::Kind::removed, FileEventFlags::itemRemoved}));
  EXPECT_EQ(batch.deltas[1].path, root / "b");
  EXPECT_EQ(batch.deltas[2].path, root / "c");
  EXPECT_EQ(batch.flags, FSEventFlags{FSEventFlag::mustScanSubDirs});
}

TEST(FSEventSourceTest, ReportsPathsUnderTheRootAsTheUserSelectedIt) {
  TemporaryDirectory holder;
  testing::makeDirectory(holder / "real");
  ASSERT_EQ(symlink((holder / "real").c_str(), (holder / "chosen").c_str()), 0);
  // Without a latency there is no window to close, so next() just waits for the batch.
  ScriptedSource scripted(holder / "chosen", Clock::Duration::zero());
  scripted.start();
  // The system stream watches the resolved folder. The source translates back on the way out:
  // real/file is reported as chosen/file.
  EXPECT_EQ(scripted.streams->lastOptions()->rootPath, holder / "real");
  ASSERT_TRUE(scripted.streams->deliver({{holder / "real/file", FileEventFlags::itemCreated, 0}}));
  EXPECT_EQ(batchOf(scripted.next()).deltas.at(0).path, holder / "chosen/file");
}

TEST(FSEventSourceTest, HandsAListedFolderToTheStreamUnderTheResolvedRootOnlyWhileItRuns) {
  TemporaryDirectory holder;
  testing::makeDirectory(holder / "real");
  ASSERT_EQ(symlink((holder / "real").c_str(), (holder / "chosen").c_str()), 0);
  // Set up by hand because ScriptedSource has no way to ask for folders to be watched as listed.
  FSEventSource::Options options;
  options.rootPath = holder / "chosen";
  options.watchesFoldersAsListed = true;
  auto streams = ScriptedFileEventStreams::make();
  options.streamFactory = streams->factory();
  auto source = FSEventSource::make(std::move(options));
  source->watchFolder(holder / "chosen/early", -1);  // before the stream started: nothing
  std::promise<void> started;
  source->start([&] { started.set_value(); });
  started.get_future().get();
  EXPECT_TRUE(streams->lastOptions()->watchesFoldersAsListed);
  source->watchFolder(holder / "chosen/a", -1);
  // Already below the resolved root, so it is passed on as it is, while chosen/a is rewritten to
  // real/a.
  source->watchFolder(holder / "real/b", -1);
  std::promise<void> stopped;
  source->stop([&] { stopped.set_value(); });
  // Waits until the stop is complete, so the next call certainly comes after it.
  stopped.get_future().get();
  source->watchFolder(holder / "chosen/late", -1);
  // The calls before the start and after the stop left no trace.
  EXPECT_EQ(streams->watchedFolders(), (std::vector<std::string>{holder / "real/a", holder / "real/b"}));
}

TEST(FSEventSourceTest, AStartFailureReachesTheConsumerThenTheStreamEnds) {
  TemporaryDirectory root;
  ScriptedSource scripted(root.path());
  scripted.streams->failNextStart({FileEventStreamError::Code::watchLimitReached, "limit reached"});
  // The completion callback runs on a failed start too; otherwise this would wait forever.
  scripted.start();
  const auto first = scripted.next();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->value, (FSEventStreamEvent{FSEventStreamEvent::StreamFailedToStart{"limit reached"}}.value));
  // The failure is the last event: after it the consumer gets an empty answer, not another wait.
  EXPECT_FALSE(scripted.next());
}

TEST(FSEventSourceTest, AFailureWhileRunningHandsOnWhatWasGatheredThenTheFailure) {
  TemporaryDirectory root;
  ScriptedSource scripted(root.path());
  scripted.start();
  ASSERT_TRUE(scripted.streams->deliver(
      {{root / "x", FileEventFlags::itemCreated, 0}, {root.path(), FileEventFlags::kernelDropped, 0}}));
  // Makes sure that the events were gathered before the stream fails. The clock is not advanced,
  // so it is the failure that closes the window early.
  scripted.clock.waitForPendingTasks(1);
  ASSERT_TRUE(scripted.streams->fail({FileEventStreamError::Code::watchLimitReached, "no more watches"}));
  const FSEventBatch batch = batchOf(scripted.next());
  // The kernelDropped event on the root counts twice: as a delta of its own beside x and as a flag
  // of the batch.
  EXPECT_EQ(batch.deltas.size(), 2u);
  EXPECT_TRUE(batch.flags.contains(FSEventFlag::kernelDropped));
  const auto failure = scripted.next();
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->value, (FSEventStreamEvent{FSEventStreamEvent::StreamFailed{"no more watches"}}.value));
  EXPECT_FALSE(scripted.streams->isLive());
  EXPECT_FALSE(scripted.next());
}

TEST(FSEventSourceTest, StopDiscardsUndeliveredEventsAndEndsWithStreamStopped) {
  TemporaryDirectory root;
  ScriptedSource scripted(root.path());
  scripted.start();
  ASSERT_TRUE(scripted.streams->deliver({{root / "x", FileEventFlags::itemCreated, 0}}));
  // The event has to be held in an open window by now, or the test would not show that stopping
  // discards it.
  scripted.clock.waitForPendingTasks(1);
  std::promise<void> stopped;
  scripted.source->stop([&] { stopped.set_value(); });
  stopped.get_future().get();
  scripted.source->stop();  // a second stop changes nothing
  // The first thing to arrive is the stop itself; x is not handed on, in contrast to a failure.
  const auto last = scripted.next();
  ASSERT_TRUE(last);
  EXPECT_TRUE(std::holds_alternative<FSEventStreamEvent::StreamStopped>(last->value));
  EXPECT_FALSE(scripted.next());
  EXPECT_EQ(scripted.streams->stoppedCount(), 1u);
}

TEST(FSEventSourceTest, ReleasingTheSourceEndsTheConsumersStreamWithoutAnEvent) {
  TemporaryDirectory root;
  ScriptedSource scripted(root.path());
  scripted.start();
  // The consumer's share keeps the buffer alive after the source has gone, so it can still ask and
  // get an answer.
  auto delivery = scripted.source->delivery();
  scripted.source.reset();
  std::promise<std::optional<FSEventStreamEvent>> reply;
  delivery->next([&](std::optional<FSEventStreamEvent> event) { reply.set_value(std::move(event)); });
  // An empty answer straight away. StreamStopped is sent for an explicit stop(), not when the
  // source is released.
  EXPECT_FALSE(reply.get_future().get());
  EXPECT_FALSE(scripted.streams->isLive());
}

TEST(FSEventDeliveryBufferTest, AWaitingConsumerGetsABatchDirectlyAndASlowOneGetsEverythingAsOne) {
  FSEventDeliveryBuffer buffer;
  std::optional<FSEventStreamEvent> received;
  buffer.next([&](std::optional<FSEventStreamEvent> event) { received = std::move(event); });
  // The waiting callback runs inside this call, so `received` is filled when it returns.
  buffer.deliver({{"/r/a", FSDelta::Kind::added, 0}}, {});
  ASSERT_TRUE(received);
  EXPECT_EQ(batchOf(received).deltas.size(), 1u);

  // Nobody waits now, so this delivery and the next are merged in the buffer by the rule for a
  // window: a stays first but becomes removed, b follows, and the flag of the first delivery is
  // kept.
  buffer.deliver({{"/r/a", FSDelta::Kind::added, 0}}, {FSEventFlag::userDropped});
  buffer.deliver({{"/r/b", FSDelta::Kind::added, 0}, {"/r/a", FSDelta::Kind::removed, 0}}, {});
  // Cleared so that the earlier batch cannot pass for the new answer.
  received.reset();
  buffer.next([&](std::optional<FSEventStreamEvent> event) { received = std::move(event); });
  const FSEventBatch batch = batchOf(received);
  EXPECT_EQ(batch.deltas, (std::vector<FSDelta>{{"/r/a", FSDelta::Kind::removed, 0}, {"/r/b", FSDelta::Kind::added, 0}}));
  EXPECT_EQ(batch.flags, FSEventFlags{FSEventFlag::userDropped});
}

}  // namespace
}  // namespace quorrel
