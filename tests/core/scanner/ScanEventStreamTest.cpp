/*
 * Exercises the path of scan events from a producer thread to a consumer: first the bounded buffer
 * by itself, with its blocking sends, metrics and recycled batches, then whole streams built by
 * StreamFixture. A stopped or dropped iterator cancels the stream, which requests the producer's
 * stop and makes the buffer refuse its sends. Latches, BackgroundCall and a manual clock fix the
 * order of steps across threads, so a test acts once the other side is known to be waiting.
 */
#include "core/scanner/ScanEventStream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/json/JsonText.h"
#include "tests/core/scanner/BackgroundCall.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;

ScanEvent progress(std::string label) {
  ScanProgress snapshot;
  snapshot.currentPath = std::move(label);
  return snapshot;
}
ScanEvent batch() { return std::vector<ScanRecord>{}; }

// Turns the end into a label too, so order and end can be compared as plain strings. Completions
// and directory batches both fall under "(other)".
std::string labelOf(const std::optional<ScanEvent>& event) {
  if (!event) {
    return "(end)";
  }
  if (const auto* snapshot = std::get_if<ScanProgress>(&*event)) {
    return snapshot->currentPath;
  }
  return std::holds_alternative<std::vector<ScanRecord>>(*event) ? "(batch)" : "(other)";
}

TEST(BoundedScanEventBufferTest, CapacityBelowOneActsAsOne) {
  for (const std::int64_t capacity : {0, -4}) {
    std::latch waited{1};
    // The callback runs when a send finds the buffer full and must wait, which gives the test a
    // moment to synchronise on.
    BoundedScanEventBuffer buffer(capacity, nullptr, [&] { waited.count_down(); });
    EXPECT_EQ(buffer.capacity(), 1);
    EXPECT_TRUE(buffer.send(progress("a")));
    BackgroundCall<bool> second([&](std::stop_token) { return buffer.send(progress("b")); });
    waited.wait();
    EXPECT_EQ(labelOf(buffer.next()), "a");
    EXPECT_TRUE(second.get());
    EXPECT_EQ(labelOf(buffer.next()), "b");
  }
}

TEST(BoundedScanEventBufferTest, AFullBufferMakesTheProducerWait) {
  ManualClock clock;
  auto metrics = std::make_shared<ScanEventBufferMetricsStore>(2, clock);
  std::atomic<int> backpressureCalls{0};
  std::latch waited{1};
  BoundedScanEventBuffer buffer(2, metrics, [&] {
    ++backpressureCalls;
    waited.count_down();
  });
  EXPECT_TRUE(buffer.send(progress("1")));
  EXPECT_TRUE(buffer.send(progress("2")));
  BackgroundCall<bool> third([&](std::stop_token) { return buffer.send(progress("3")); });
  // Reading before the producer waits could let the third send straight in, and no backpressure
  // would be counted.
  waited.wait();
  EXPECT_FALSE(third.hasReturned());
  // The waiting event counts as a producer, not as depth, so depth stays at the capacity of 2.
  EXPECT_EQ(metrics->metrics(), (ScanEventBufferMetrics{.capacity = 2,
                                                        .currentDepth = 2,
                                                        .peakDepth = 2,
                                                        .currentWaitingProducerCount = 1,
                                                        .peakWaitingProducerCount = 1,
                                                        .backpressureCount = 1}));

  EXPECT_EQ(labelOf(buffer.next()), "1");
  EXPECT_TRUE(third.get());  // admitted into the freed slot
  EXPECT_EQ(metrics->metrics().currentDepth, 2);
  EXPECT_EQ(metrics->metrics().currentWaitingProducerCount, 0);
  EXPECT_EQ(backpressureCalls, 1);
  EXPECT_EQ(labelOf(buffer.next()), "2");
  EXPECT_EQ(labelOf(buffer.next()), "3");
}

TEST(BoundedScanEventBufferTest, AWaitingConsumerGetsTheEventDirectly) {
  ManualClock clock;
  auto metrics = std::make_shared<ScanEventBufferMetricsStore>(4, clock);
  BoundedScanEventBuffer buffer(4, metrics);
  BackgroundCall<std::optional<ScanEvent>> consumer([&](std::stop_token) { return buffer.next(); });
  // The consumer must already be waiting, or the event would be queued and the metrics would
  // change.
  waitUntil([&] { return buffer.hasWaitingReceiver(); });
  clock.advance(1s);

  EXPECT_TRUE(buffer.send(progress("x")));
  EXPECT_EQ(labelOf(consumer.get()), "x");
  const auto sample = metrics->sample(clock.now());
  // Peak depth stays 0, because an event handed straight to the receiver never enters the queue.
  EXPECT_EQ(sample.metrics, ScanEventBufferMetrics{.capacity = 4});
  EXPECT_EQ(sample.age, 1s);  // never updated
}

// The producer does its own slow work while the consumer has a full buffer to get through.
TEST(BoundedScanEventBufferTest, IsFullOnlyWhileItHoldsItsCapacity) {
  BoundedScanEventBuffer buffer(2);
  EXPECT_FALSE(buffer.isFull());
  EXPECT_TRUE(buffer.send(progress("a")));
  EXPECT_FALSE(buffer.isFull());
  EXPECT_TRUE(buffer.send(progress("b")));
  EXPECT_TRUE(buffer.isFull());
  EXPECT_EQ(labelOf(buffer.next()), "a");
  EXPECT_FALSE(buffer.isFull());
}

TEST(BoundedScanEventBufferTest, FinishKeepsQueuedEventsAndRefusesWaitingProducers) {
  ManualClock clock;
  auto metrics = std::make_shared<ScanEventBufferMetricsStore>(3, clock);
  std::latch waited{1};
  BoundedScanEventBuffer buffer(3, metrics, [&] { waited.count_down(); });
  for (const char* label : {"1", "2", "3"}) {
    EXPECT_TRUE(buffer.send(progress(label)));
  }
  // Three events fill the buffer, so the fourth has to wait and is the one finish() turns away.
  BackgroundCall<bool> blocked([&](std::stop_token) { return buffer.send(progress("lost")); });
  waited.wait();

  buffer.finish();
  EXPECT_FALSE(blocked.get());
  clock.advance(1s);
  buffer.finish();  // changes nothing
  // The clock moved 1s after the first finish(), so an age of 1s shows that the second recorded no
  // update.
  EXPECT_EQ(metrics->sample(clock.now()).age, 1s);

  // Events admitted before finish() still come out in order, and the end follows the last of them.
  EXPECT_EQ(labelOf(buffer.next()), "1");
  EXPECT_EQ(labelOf(buffer.next()), "2");
  EXPECT_EQ(labelOf(buffer.next()), "3");
  EXPECT_EQ(labelOf(buffer.next()), "(end)");
  EXPECT_FALSE(buffer.send(progress("late")));
}

TEST(BoundedScanEventBufferTest, CancelDropsQueuedEventsAndReleasesEveryWaiter) {
  ManualClock clock;
  auto metrics = std::make_shared<ScanEventBufferMetricsStore>(2, clock);
  BoundedScanEventBuffer buffer(2, metrics);
  EXPECT_TRUE(buffer.send(progress("1")));
  EXPECT_TRUE(buffer.send(progress("2")));
  // Unlike finish(), this discards the two queued events, so the end comes at once. Depth drops to
  // 0 while the peak of 2 is kept.
  buffer.cancel();
  EXPECT_EQ(labelOf(buffer.next()), "(end)");
  EXPECT_EQ(metrics->metrics().currentDepth, 0);
  EXPECT_EQ(metrics->metrics().peakDepth, 2);

  clock.advance(1s);
  buffer.cancel();  // already empty and finished: not even the update time moves
  EXPECT_EQ(metrics->sample(clock.now()).age, 1s);

  // A separate buffer covers the other kind of waiter, a receiver blocked on an empty queue.
  // cancel() must wake it with the end.
  BoundedScanEventBuffer idle(1);
  BackgroundCall<std::optional<ScanEvent>> consumer([&](std::stop_token) { return idle.next(); });
  waitUntil([&] { return idle.hasWaitingReceiver(); });
  idle.cancel();
  EXPECT_EQ(labelOf(consumer.get()), "(end)");
}

TEST(BoundedScanEventBufferTest, SpentRecordBatchesComeBackAsTheyWereAndAtMostTwoAreKept) {
  BoundedScanEventBuffer buffer(2);
  std::vector<const ScanRecord*> returned;
  for (int index = 0; index < 3; ++index) {
    ScanRecord record;
    record.path = "/r/a name longer than the short-string buffer";
    std::vector<ScanRecord> spent(10, record);
    // The address is taken before the move, which hands the heap block on without copying the
    // records.
    returned.push_back(spent.data());
    buffer.returnSpentRecords(std::move(spent));
  }
  // Last returned, first taken; the third batch was dropped.
  for (const ScanRecord* expected : {returned[1], returned[0]}) {
    const std::vector<ScanRecord> taken = buffer.takeSpentRecords(10);
    ASSERT_EQ(taken.size(), 10u);  // written over in place by the producer, paths and all
    EXPECT_EQ(taken.back().path, "/r/a name longer than the short-string buffer");
    EXPECT_EQ(taken.data(), expected);
  }
  // Both kept batches are gone by now, so this one is new: empty, with room for 100 reserved. The
  // earlier ones came back holding 10 records, so a caller must not assume an empty vector.
  const std::vector<ScanRecord> fresh = buffer.takeSpentRecords(100);
  EXPECT_TRUE(fresh.empty());
  EXPECT_GE(fresh.capacity(), 100u);
}

TEST(ScanEventBufferMetricsTest, JsonFormHasSixRequiredKeys) {
  const ScanEventBufferMetrics metrics{.capacity = 8,
                                       .currentDepth = 3,
                                       .peakDepth = 8,
                                       .currentWaitingProducerCount = 0,
                                       .peakWaitingProducerCount = 1,
                                       .backpressureCount = 12};
  const nlohmann::json json = metrics.toJson();
  // nlohmann::json keeps object keys sorted, hence the alphabetical order instead of field order.
  EXPECT_EQ(jsonText(json),
            R"({"backpressureCount":12,"capacity":8,"currentDepth":3,"currentWaitingProducerCount":0,)"
            R"("peakDepth":8,"peakWaitingProducerCount":1})");
  EXPECT_EQ(ScanEventBufferMetrics::fromJson(json), metrics);

  nlohmann::json missing = json;
  missing.erase("peakDepth");
  const auto error = ScanEventBufferMetrics::fromJson(missing);
  ASSERT_FALSE(error);
  EXPECT_EQ(error.error().code, JsonDecodeErrorCode::missingKey);
  EXPECT_EQ(error.error().keyPath, "peakDepth");

  nlohmann::json mistyped = json;
  // A negative count is refused here, not raised to 0 as ScanProgress does with its mount boundary
  // count.
  mistyped["backpressureCount"] = -1;
  EXPECT_FALSE(ScanEventBufferMetrics::fromJson(mistyped));
  EXPECT_FALSE(ScanEventBufferMetrics::fromJson(nlohmann::json::array()));
}

TEST(ScanTerminalResultStoreTest, TheFirstStoredResultWins) {
  ScanTerminalResultStore store;
  EXPECT_EQ(store.storedResult(), std::nullopt);
  // The order matters: a late completed result must not overwrite a cancellation already recorded.
  const ScanTerminalResult cancelled{ScanCompletion::cancelled(), ScanFailureCategory::cancelled};
  store.store(cancelled);
  store.store({ScanCompletion::completed(), ScanFailureCategory::none});
  EXPECT_EQ(store.storedResult(), cancelled);
}

// Builds a stream the way the scanner does: buffer, lifetime, result store, producer thread.
struct StreamFixture {
  using Produce = std::function<void(std::stop_token, BoundedScanEventBuffer&, ScanTerminalResultStore&)>;

  static ScanEventStream start(std::int64_t capacity, Produce produce, std::function<void()> backpressure = nullptr,
                               std::shared_ptr<ScanEventBufferMetricsStore> metrics = nullptr) {
    auto buffer = std::make_shared<BoundedScanEventBuffer>(capacity, metrics, std::move(backpressure));
    auto lifetime = std::make_shared<ScanEventStreamLifetime>(buffer);
    auto results = std::make_shared<ScanTerminalResultStore>();
    // The lambda holds its own references to the buffer and the results, so they live as long as
    // the producer's callable. finish() runs after the body returns, so the consumer reaches the
    // end even when the body sends no completion.
    lifetime->startProducer([buffer, results, produce = std::move(produce)](std::stop_token stop) {
      produce(stop, *buffer, *results);
      buffer->finish();
    });
    return ScanEventStream{buffer, lifetime, metrics, results, nullptr};
  }
};

// A producer that sends numbered progress events until refused, then reports whether its stop
// was requested.
struct EndlessProducer {
  // The producer's thread writes both flags and counts ended down last, so a test that waits on
  // ended reads their final values.
  std::atomic<bool> refused{false};
  std::atomic<bool> stopRequested{false};
  std::latch ended{1};

  StreamFixture::Produce produce() {
    return [this](std::stop_token stop, BoundedScanEventBuffer& buffer, ScanTerminalResultStore& results) {
      for (int index = 0; buffer.send(progress(std::to_string(index))); ++index) {
      }
      refused = true;
      results.store({ScanCompletion::cancelled(), ScanFailureCategory::cancelled});
      // Read just after the refusal, so the tests that expect true rely on cancellation requesting
      // the stop before the buffer refuses the send.
      stopRequested = stop.stop_requested();
      ended.count_down();
    };
  }
};

TEST(ScanEventStreamTest, DeliversEveryEventAndThenTheTerminalResult) {
  auto metrics = std::make_shared<ScanEventBufferMetricsStore>(2);
  ScanEventStream stream = StreamFixture::start(
      2,
      [](std::stop_token, BoundedScanEventBuffer& buffer, ScanTerminalResultStore& results) {
        for (int index = 0; index < 50; ++index) {
          ASSERT_TRUE(buffer.send(progress(std::to_string(index))));
        }
        // Stored before the completion is sent, so a consumer that has read the completion finds
        // the result in place.
        results.store({ScanCompletion::completed(), ScanFailureCategory::none});
        buffer.send(ScanCompletion::completed());
      },
      nullptr, metrics);

  ScanEventIterator iterator = stream.makeIterator();
  // The first iterator owns the stream, and asking for a second neither splits the events nor
  // takes any away.
  ScanEventIterator second = stream.makeIterator();
  EXPECT_EQ(second.next(), std::nullopt);  // a later iterator ends at once

  std::vector<std::string> labels;
  std::optional<ScanEvent> event;
  while ((event = iterator.next())) {
    labels.push_back(labelOf(event));
  }
  ASSERT_EQ(labels.size(), 51U);
  EXPECT_EQ(labels[49], "49");
  EXPECT_EQ(labels[50], "(other)");
  EXPECT_EQ(stream.terminalResult(), (ScanTerminalResult{ScanCompletion::completed(), ScanFailureCategory::none}));
  EXPECT_EQ(stream.bufferMetrics()->capacity, 2);
  EXPECT_LE(stream.bufferMetrics()->peakDepth, 2);
}

TEST(ScanEventStreamTest, StoppingTheConsumerCancelsTheProducer) {
  EndlessProducer producer;
  std::latch full{1};
  ScanEventStream stream = StreamFixture::start(1, producer.produce(), [&] { full.count_down(); });
  ScanEventIterator iterator = stream.makeIterator();
  full.wait();
  EXPECT_EQ(labelOf(iterator.next()), "0");

  std::stop_source consumer;
  // The stop is requested before next() is called, so next() must end although the producer has
  // more to send.
  consumer.request_stop();
  EXPECT_EQ(iterator.next(consumer.get_token()), std::nullopt);
  producer.ended.wait();
  EXPECT_TRUE(producer.refused);
  EXPECT_TRUE(producer.stopRequested);
  EXPECT_EQ(stream.terminalResult()->failureCategory, ScanFailureCategory::cancelled);
  EXPECT_TRUE(stream.lifetime->isCancelled());
}

TEST(ScanEventStreamTest, StoppingAConsumerThatWaitsForAnEventEndsIt) {
  std::latch release{1};
  std::latch producerEnded{1};
  std::atomic<bool> producerStopped{false};
  ScanEventStream stream =
      StreamFixture::start(4, [&](std::stop_token stop, BoundedScanEventBuffer&, ScanTerminalResultStore&) {
        // This producer sends nothing, so the consumer stays blocked in next(). The callback turns
        // the stop request into a wake-up, since a latch cannot wait on a stop token.
        std::stop_callback wake(stop, [&] { release.count_down(); });
        release.wait();
        producerStopped = stop.stop_requested();
        producerEnded.count_down();
      });
  BackgroundCall<std::optional<ScanEvent>> consumer(
      [iterator = std::make_shared<ScanEventIterator>(stream.makeIterator())](std::stop_token stop) {
        return iterator->next(stop);
      });
  // Here the stop must arrive while next() is blocked, not before the call, so the test waits for
  // the receiver first.
  waitUntil([&] { return stream.buffer->hasWaitingReceiver(); });
  consumer.cancel();
  EXPECT_EQ(consumer.get(), std::nullopt);
  producerEnded.wait();
  EXPECT_TRUE(producerStopped);
}

TEST(ScanEventStreamTest, DroppingTheFirstIteratorCancelsTheStream) {
  EndlessProducer producer;
  std::latch full{1};
  ScanEventStream stream = StreamFixture::start(1, producer.produce(), [&] { full.count_down(); });
  {
    // The iterator is never read. Leaving the scope destroys it, and that alone has to cancel the
    // stream.
    ScanEventIterator iterator = stream.makeIterator();
    full.wait();
  }
  producer.ended.wait();
  EXPECT_TRUE(producer.refused);
  EXPECT_TRUE(producer.stopRequested);
}

TEST(ScanEventStreamTest, CancellingBeforeTheProducerStartsStopsItAtOnce) {
  auto buffer = std::make_shared<BoundedScanEventBuffer>(1);
  auto lifetime = std::make_shared<ScanEventStreamLifetime>(buffer);
  // Nothing has been started yet, so the cancellation has to be remembered for the producer to
  // find its token already stopped.
  lifetime->cancel();
  lifetime->cancel();
  EXPECT_FALSE(buffer->send(progress("refused")));

  // Shared with the producer's thread, which may still be leaving the latch when this test ends.
  auto stopped = std::make_shared<std::latch>(1);
  lifetime->startProducer([stopped](std::stop_token stop) {
    // On a token already stopped, the constructor of std::stop_callback runs the callback at once,
    // which releases both waits.
    std::stop_callback onStop(stop, [stopped] { stopped->count_down(); });
    stopped->wait();
  });
  stopped->wait();  // stopped at once: no one else will
}

// Replaces both the sleep and the choice of delay: the test passes in the pause, and nextDelay()
// returns whatever delay holds. The field is atomic, so a test may change it while another thread
// reads it.
class FakeThrottle final : public RecoveryScanThrottle {
 public:
  explicit FakeThrottle(Sleeper pause) : RecoveryScanThrottle(std::move(pause)) {}
  Clock::Duration nextDelay() override { return delay; }
  std::atomic<Clock::Duration> delay{2s};
};

TEST(ScanEventStreamTest, AThrottlePacesOnlyRecordBatches) {
  std::vector<Clock::Duration> pauses;
  auto throttle = std::make_shared<FakeThrottle>([&](Clock::Duration delay, std::stop_token) {
    pauses.push_back(delay);
    // The pause throws each time it runs, yet the event it held back must still be delivered.
    throw std::runtime_error("interrupted");  // ignored
  });
  ScanEventStream stream = StreamFixture::start(
      8, [](std::stop_token, BoundedScanEventBuffer& buffer, ScanTerminalResultStore&) {
        buffer.send(progress("p"));
        buffer.send(batch());
        buffer.send(std::vector<ScanDirectoryCompletion>{});
        buffer.send(batch());
      });
  stream.recoveryThrottle = throttle;
  ScanEventIterator iterator = stream.makeIterator();

  EXPECT_EQ(labelOf(iterator.next()), "p");
  EXPECT_TRUE(pauses.empty());
  EXPECT_EQ(labelOf(iterator.next()), "(batch)");
  EXPECT_EQ(labelOf(iterator.next()), "(other)");
  // The two pauses belong to the record batch and to the directory completions, so both kinds of
  // vector are paced. The progress event took none.
  EXPECT_EQ(pauses, (std::vector<Clock::Duration>{2s, 2s}));
  throttle->delay = 0s;
  EXPECT_EQ(labelOf(iterator.next()), "(batch)");
  EXPECT_EQ(pauses.size(), 2U);  // no pause to take
  EXPECT_EQ(iterator.next(), std::nullopt);
}

TEST(ScanEventStreamTest, StoppingTheConsumerDuringAPauseDropsTheBatch) {
  std::latch pausing{1};
  auto throttle = std::make_shared<FakeThrottle>([&](Clock::Duration, std::stop_token stop) {
    pausing.count_down();
    // Nothing advances this clock, so it is the stop that ends the sleep.
    ManualClock never;
    never.sleepUntil(Clock::TimePoint::max(), stop);
  });
  EndlessProducer producer;
  ScanEventStream stream = StreamFixture::start(1, [&](std::stop_token stop, BoundedScanEventBuffer& buffer,
                                                       ScanTerminalResultStore& results) {
    buffer.send(batch());
    producer.produce()(stop, buffer, results);
  });
  stream.recoveryThrottle = throttle;
  BackgroundCall<std::optional<ScanEvent>> consumer(
      [iterator = std::make_shared<ScanEventIterator>(stream.makeIterator())](std::stop_token stop) {
        return iterator->next(stop);
      });
  pausing.wait();
  consumer.cancel();
  // The batch was being held back when the stop arrived, and the consumer gets the end in its
  // place.
  EXPECT_EQ(consumer.get(), std::nullopt);
  producer.ended.wait();
  EXPECT_TRUE(producer.refused);
  EXPECT_TRUE(producer.stopRequested);
}

// A consumer on a queue: each posted read hands one event to the executor, a throttle's pause is
// taken on another thread, cancelling answers the pending read with the end, and the producer's
// end is heard without anyone waiting for it.
TEST(ScanEventStreamTest, PostedReadsDeliverOnTheExecutorAndHearTheProducersEnd) {
  // A default id stands for no thread, which lets a check below tell a pause that never ran from
  // one that did.
  std::thread::id pausedOn;
  auto throttle = std::make_shared<FakeThrottle>([&](Clock::Duration, std::stop_token) {
    pausedOn = std::this_thread::get_id();
  });
  EndlessProducer producer;
  ScanEventStream stream = StreamFixture::start(1, [&](std::stop_token stop, BoundedScanEventBuffer& buffer,
                                                       ScanTerminalResultStore& results) {
    buffer.send(batch());
    producer.produce()(stop, buffer, results);
  });
  stream.recoveryThrottle = throttle;
  ScanEventIterator iterator = stream.makeIterator();
  MainQueue executor;
  std::vector<std::string> labels;
  // Posts one read and runs the executor until its handler has added a label, so reads do not
  // overlap. The 10s limit turns a lost callback into a failed test instead of a hang.
  const auto readOne = [&] {
    const std::size_t before = labels.size();
    iterator.nextAsync(executor, [&](std::optional<ScanEvent> event) { labels.push_back(labelOf(event)); });
    return executor.drainUntil([&] { return labels.size() > before; }, 10s);
  };

  ASSERT_TRUE(readOne());
  EXPECT_NE(pausedOn, std::thread::id{});
  // The executor is drained on this thread, and a pause taken here would hold up its other work.
  EXPECT_NE(pausedOn, std::this_thread::get_id());
  ASSERT_TRUE(readOne());
  stream.lifetime->cancel();
  ASSERT_TRUE(readOne());
  EXPECT_EQ(labels, (std::vector<std::string>{"(batch)", "0", "(end)"}));

  bool producerEnded = false;
  // The callback may run on another thread, so it posts the change to the executor. producerEnded
  // is then touched on this thread alone and needs no atomic.
  stream.lifetime->whenProducerEnded([&] { executor.post([&] { producerEnded = true; }); });
  ASSERT_TRUE(executor.drainUntil([&] { return producerEnded; }, 10s));
  EXPECT_TRUE(producer.refused);
}

}  // namespace
}  // namespace quorrel
