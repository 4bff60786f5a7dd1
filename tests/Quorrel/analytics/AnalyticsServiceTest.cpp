/*
 * Drives the analytics service from a recorded event to its upload, with a fake transport and a
 * hand-moved clock in place of the network and real delays. An event goes into a spool on disk, a
 * timer on the clock starts the upload, the transport records the batch and its answer decides the
 * next upload state. Tests move the clock and then wait for batches or states, since work may
 * finish on another thread. The fixture collects the reported states in order, under a mutex, and
 * keeps the folder across services so that a second one can find what the first left.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <nlohmann/json.hpp>

#include "Quorrel/analytics/AnalyticsService.h"
#include "platform/bundle/BundleInfo.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/fs/WholeFileRead.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using Kind = AnalyticsUploadState::Kind;
using namespace std::chrono_literals;

// A limit in real time that is reached just when something hangs. The delays of the service itself
// run on the manual clock and cost no waiting.
constexpr auto kWait = 20s;

// Waits, bounded, until `predicate` holds under `mutex`; fails the test with `what` otherwise.
template <class Predicate>
bool waitUntil(std::mutex& mutex, std::condition_variable& changed, Predicate predicate, const char* what) {
  std::unique_lock lock(mutex);
  // The predicate is tested under the lock before the first wait, so a change that was notified
  // earlier is not missed. On timeout the result is its last value.
  const bool held = changed.wait_for(lock, kWait, predicate);
  EXPECT_TRUE(held) << "timed out waiting for " << what;
  return held;
}

// Records every batch; answers by `script`, or holds the answer for the test when it gives none.
class FakeTransport final : public AnalyticsTransport {
 public:
  using Script = std::function<std::optional<Result>(const std::vector<std::string>&)>;
  explicit FakeTransport(Script script) : script_(std::move(script)) {}

  void send(std::vector<std::string> signals, Completion done) override {
    // The script runs before the batch is recorded and without the lock. No answer means that the
    // completion is kept until releaseHeld().
    auto answer = script_(signals);
    {
      // The batch and its held completion are stored under one lock. A test that has seen the
      // batch can therefore call releaseHeld() at once and find the completion there.
      const std::lock_guard lock(mutex_);
      batches_.push_back(std::move(signals));
      if (!answer) {
        held_.push_back(std::move(done));
      }
      changed_.notify_all();
    }
    // The completion is called after the lock is released. If it leads straight back into send(),
    // taking the same non-recursive mutex again would deadlock.
    if (answer) {
      done(std::move(*answer));
    }
  }
  void waitForBatches(std::size_t count) {
    waitUntil(
        mutex_, changed_, [&] { return batches_.size() >= count; }, "batches");
  }
  // Returns a copy, so the caller can read it without the lock while further batches arrive.
  std::vector<std::vector<std::string>> batches() {
    const std::lock_guard lock(mutex_);
    return batches_;
  }
  void releaseHeld(Result result) {
    std::vector<Completion> held;
    {
      const std::lock_guard lock(mutex_);
      // Swapping the list out means a completion is called once, even if this is called again, and
      // leaves the lock free while the completions run.
      held.swap(held_);
    }
    for (auto& done : held) {
      done(result);
    }
  }

 private:
  Script script_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::vector<std::string>> batches_;
  std::vector<Completion> held_;
};

AnalyticsTransport::Result accepted() { return AnalyticsTransportReceipt{"batch", currentTimestamp()}; }
AnalyticsTransport::Result failedWith(AnalyticsTransportErrorCode code, std::int64_t value) {
  return std::unexpected(AnalyticsTransportError{code, value});
}

// Without the configured part just the ingest host remains, which gives the state
// missingAppIDAndNamespace.
AnalyticsServiceConfiguration serviceConfiguration(bool configured) {
  nlohmann::json info{{"QuorrelAnalyticsIngestHost", "ingest.example"}};
  if (configured) {
    info["QuorrelAnalyticsEnvironment"] = "production";
    info["QuorrelTelemetryDeckNamespace"] = "quorrel";
    info["QuorrelTelemetryDeckAppID"] = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
  }
  return AnalyticsServiceConfiguration::fromBundle(BundleInfo(info), false,
                                                   AnalyticsSystem::fromKernel("6.1.0", "x86_64"));
}

const AnalyticsEvent kLaunch{AnalyticsEvent::AppLaunched{}};

class AnalyticsServiceTest : public ::testing::Test {
 protected:
  // Can be called again within a test: the folder and the clock are members, so a second service
  // opens the spool of the first.
  void makeService(FakeTransport::Script script, bool configured = true, bool enabled = true) {
    transport_ = std::make_shared<FakeTransport>(std::move(script));
    auto spool = AnalyticsSpool::open(folder_, {}, currentTimestamp);
    ASSERT_TRUE(spool) << spool.error().message();
    // Two notions of time are passed in. Timers run on the manual clock and fire when a test
    // advances it, while timestamps come from the real current time. The transport is shared with
    // the fixture so that tests can inspect it afterwards.
    service_ = AnalyticsService::make({
        .configuration = serviceConfiguration(configured),
        .spool = std::make_shared<AnalyticsSpool>(std::move(*spool)),
        .transport = transport_,
        .identityStore = AnalyticsIdentityStore(folder_),
        .retryPolicy = {},
        .clock = clock_,
        .now = currentTimestamp,
        .enabled = enabled,
        .identityHash = std::nullopt,
        .storageDeadlineSeconds = 15,
        .uploadStateChanged =
            [this](const AnalyticsUploadState& state) {
              // The callback may run on a thread other than the test's, hence the lock. States are
              // appended and never removed, so the list shows their full order.
              const std::lock_guard lock(mutex_);
              states_.push_back(state);
              changed_.notify_all();
            },
    });
  }

  // Turns the asynchronous reply into a return value: true if the event is now pending, false if
  // it was dropped.
  bool record(const AnalyticsEvent& event = kLaunch) {
    std::promise<bool> answer;
    service_->record(event, [&answer](bool pending) { answer.set_value(pending); });
    return waitFor(answer, "a record");
  }
  AnalyticsInspectionSnapshot snapshot() {
    std::promise<AnalyticsInspectionSnapshot> answer;
    service_->inspectionSnapshot([&answer](AnalyticsInspectionSnapshot value) { answer.set_value(std::move(value)); });
    return waitFor(answer, "a snapshot");
  }
  // Takes a member function pointer so that switching off and clearing the history share one wait.
  // Their reply carries no value, so a bool stands in for the fact that it came.
  void perform(void (AnalyticsService::*operation)(Reply<void>)) {
    std::promise<bool> answer;
    (service_.get()->*operation)([&answer] { answer.set_value(true); });
    waitFor(answer, "a switch");
  }
  template <class T>
  T waitFor(std::promise<T>& promise, const char* what) {
    // A promise gives out its future once, so a promise can be passed here a single time. On
    // timeout the test is marked as failed and a default value is returned, which T therefore has
    // to offer.
    auto future = promise.get_future();
    if (future.wait_for(kWait) != std::future_status::ready) {
      ADD_FAILURE() << "timed out waiting for " << what;
      return T{};
    }
    return future.get();
  }
  // Because old states stay in the list, waiting for a state that has occurred before needs the
  // total number of occurrences, not one more.
  void waitForState(AnalyticsUploadState state, std::size_t occurrences = 1) {
    waitUntil(
        mutex_, changed_, [&] { return std::ranges::count(states_, state) >= static_cast<long>(occurrences); },
        "an upload state");
  }
  // Lets the first upload's 30-second wait pass.
  void passUploadDelay(double seconds = 30) {
    // The timer has to be on the clock before time moves; one scheduled later would begin its wait
    // at the later time.
    clock_.waitForPendingTasks(1);
    // A duration in floating-point seconds does not convert implicitly to an integral one, hence
    // the cast.
    clock_.advance(std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(seconds)));
  }
  std::vector<AnalyticsUploadState> states() {
    const std::lock_guard lock(mutex_);
    return states_;
  }

  testing::TemporaryDirectory directory_;
  // Members are initialised in declaration order, so directory_ has to stay above this line.
  std::string folder_ = directory_.path() + "/production";
  ManualClock clock_;
  std::shared_ptr<FakeTransport> transport_;
  std::shared_ptr<AnalyticsService> service_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<AnalyticsUploadState> states_;
};

TEST(AnalyticsBatchSelectionTest, TakesLeadingItemsWithinTwentySignalsAnd32KiB) {
  // Just the length of the text matters for the selection; the other fields are fillers.
  const auto items = [](std::vector<std::size_t> sizes) {
    std::vector<AnalyticsSpoolItem> list;
    for (const std::size_t size : sizes) {
      list.push_back({Uuid::random(), {}, std::string(size, 'x'), std::nullopt, 0});
    }
    return list;
  };
  // The limit is 32,768 bytes. 20,000 + 12,768 reaches it exactly, so two signals go and the third
  // waits. 20,000 + 13,000 is 33,000 and too much, and the 10 bytes behind it are not tried
  // although they would fit. Forty-five signals of 1,000 bytes stop at 20 by count, with 20,000
  // bytes used.
  const struct {
    std::vector<std::size_t> sizes;
    std::size_t taken;
  } cases[] = {
      {{}, 0},
      {std::vector<std::size_t>(45, 1000), 20},
      {{40'000, 10}, 1},          // an oversized first signal goes alone
      {{10, 40'000, 10}, 1},      // and waits when something is in front of it
      {{20'000, 12'768, 1}, 2},   // exactly 32 KiB fits
      {{20'000, 13'000, 10}, 1},  // no later item is tried past the first that does not fit
  };
  for (const auto& entry : cases) {
    const auto list = items(entry.sizes);
    EXPECT_EQ(selectAnalyticsBatch(list).size(), entry.taken) << entry.sizes.size();
  }
}

TEST_F(AnalyticsServiceTest, SendsABacklogInBatchesOfTwentyBackToBack) {
  makeService([](const auto&) { return accepted(); });
  for (int index = 0; index < 45; ++index) {
    ASSERT_TRUE(record());
  }
  // The clock is moved once for all three batches, so the second and third have to follow without
  // a new delay.
  passUploadDelay();
  transport_->waitForBatches(3);
  // The transport records a batch before its completion runs. Waiting for the third idle state
  // makes sure that the last acceptance has been handled before the snapshot is taken.
  waitForState(AnalyticsUploadState::of(Kind::idle), 3);
  std::vector<std::size_t> sizes;
  for (const auto& batch : transport_->batches()) {
    sizes.push_back(batch.size());
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{20, 20, 5}));
  const auto after = snapshot();
  EXPECT_TRUE(after.pending.empty());
  EXPECT_EQ(after.recentlySent.size(), 45U);
  EXPECT_TRUE(after.lastAcceptedAt.has_value());
  EXPECT_EQ(after.destinationHost, "ingest.example");
}

TEST_F(AnalyticsServiceTest, RetriesANetworkFailureFiveTimesThenGivesUp) {
  makeService([](const auto&) { return failedWith(AnalyticsTransportErrorCode::network, -1009); });
  ASSERT_TRUE(record());
  // The first entry is the ordinary wait before the first send, and the other five are the waits
  // before the retries, which makes six sends in total.
  const double delays[] = {30, 30, 120, 600, 1800, 7200};
  for (std::size_t attempt = 0; attempt < std::size(delays); ++attempt) {
    passUploadDelay(delays[attempt]);
    transport_->waitForBatches(attempt + 1);
    // After the last send there is no next delay, and reading delays[attempt + 1] would run past
    // the array. For attempt 0 the expected state is retry 1 after delays[1], 30 seconds.
    if (attempt + 1 < std::size(delays)) {
      waitForState(AnalyticsUploadState::retryScheduled(static_cast<std::int64_t>(attempt) + 1, delays[attempt + 1]));
    }
  }
  waitForState(AnalyticsUploadState::retryExhausted(6));
  const std::vector<AnalyticsUploadState> expected{
      AnalyticsUploadState::of(Kind::scheduled),     AnalyticsUploadState::of(Kind::uploading),
      AnalyticsUploadState::retryScheduled(1, 30),   AnalyticsUploadState::of(Kind::uploading),
      AnalyticsUploadState::retryScheduled(2, 120),  AnalyticsUploadState::of(Kind::uploading),
      AnalyticsUploadState::retryScheduled(3, 600),  AnalyticsUploadState::of(Kind::uploading),
      AnalyticsUploadState::retryScheduled(4, 1800), AnalyticsUploadState::of(Kind::uploading),
      AnalyticsUploadState::retryScheduled(5, 7200), AnalyticsUploadState::of(Kind::uploading),
      AnalyticsUploadState::retryExhausted(6)};
  // Compares the whole history, so an extra, missing or reordered state fails even though the
  // waits above succeeded.
  EXPECT_EQ(states(), expected);
  const auto after = snapshot();
  ASSERT_EQ(after.pending.size(), 1U);
  // The count covers failed sends, including the first one, so it is 6 and not 5. The signal
  // itself stays in the spool after the service gives up.
  EXPECT_EQ(after.pending[0].retryCount, 6);
  EXPECT_EQ(clock_.pendingTaskCount(), 0U);
}

TEST_F(AnalyticsServiceTest, APermanentStatusStopsWithTheBatchStillPending) {
  makeService([](const auto&) { return failedWith(AnalyticsTransportErrorCode::permanentHTTPStatus, 400); });
  ASSERT_TRUE(record());
  passUploadDelay();
  waitForState(AnalyticsUploadState::of(Kind::permanentFailure));
  // With no timer left on the clock, no retry is planned, in contrast to a network failure.
  EXPECT_EQ(clock_.pendingTaskCount(), 0U);
  EXPECT_EQ(snapshot().pending.size(), 1U);
}

TEST_F(AnalyticsServiceTest, DisablingDuringASendDeletesEverythingAndSaysFarewellOnce) {
  int sends = 0;
  makeService([&sends](const auto&) -> std::optional<AnalyticsTransport::Result> {
    // The first send gets no answer and stays in flight; later ones are accepted at once.
    return ++sends == 1 ? std::nullopt : std::optional(accepted());
  });
  ASSERT_TRUE(record());
  // Has to be read before switching off, because that deletes the file and the farewell is
  // compared with it below.
  const auto identity = readWholeFile(folder_ + "/installation-id.sha256");
  ASSERT_TRUE(identity);
  passUploadDelay();
  transport_->waitForBatches(1);
  perform(&AnalyticsService::disableCollection);
  // The late acceptance must not bring the deleted signal back as recently sent.
  transport_->releaseHeld(accepted());  // the batch's acceptance arrives after the switch

  const auto after = snapshot();
  EXPECT_FALSE(after.enabled);
  EXPECT_EQ(after.uploadState, AnalyticsUploadState::of(Kind::disabled));
  EXPECT_TRUE(after.pending.empty());
  EXPECT_TRUE(after.recentlySent.empty());
  EXPECT_EQ(readWholeFile(folder_ + "/pending.jsonl"), "");
  EXPECT_EQ(readWholeFile(folder_ + "/recently-sent.jsonl"), "");
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/installation-id.sha256"));
  const auto batches = transport_->batches();
  // The first batch is the one that was held, and the second is the farewell with a single signal.
  // It still carries the old identity although the file is gone.
  ASSERT_EQ(batches.size(), 2U);
  ASSERT_EQ(batches[1].size(), 1U);
  const auto farewell = nlohmann::json::parse(batches[1][0]);
  EXPECT_EQ(farewell["clientUser"], *identity);
  EXPECT_EQ(farewell["type"], "Quorrel.Settings.changed");
  EXPECT_FALSE(record());
}

TEST_F(AnalyticsServiceTest, UnconfiguredServiceKeepsSignalsLocalAndSaysNoFarewell) {
  makeService([](const auto&) { return accepted(); }, false);
  EXPECT_TRUE(record());
  const auto before = snapshot();
  EXPECT_EQ(before.uploadState,
            AnalyticsUploadState::configurationMissing(AnalyticsConfigurationState::missingAppIDAndNamespace));
  EXPECT_EQ(before.pending.size(), 1U);
  EXPECT_EQ(before.destinationHost, std::nullopt);
  // Nothing is scheduled without a destination, so the signal just waits in the spool.
  EXPECT_EQ(clock_.pendingTaskCount(), 0U);
  perform(&AnalyticsService::disableCollection);
  EXPECT_TRUE(snapshot().pending.empty());
  EXPECT_TRUE(transport_->batches().empty());
}

TEST_F(AnalyticsServiceTest, ClearingTheHistoryKeepsTheIdentity) {
  // An unconfigured service does not upload, so the signal stays pending and its JSON can be read
  // from the snapshot.
  makeService([](const auto&) { return accepted(); }, false);
  ASSERT_TRUE(record());
  const auto first = nlohmann::json::parse(snapshot().pending.at(0).canonicalJSON);
  perform(&AnalyticsService::clearLocalHistory);
  EXPECT_TRUE(snapshot().pending.empty());
  ASSERT_TRUE(record());
  const auto second = nlohmann::json::parse(snapshot().pending.at(0).canonicalJSON);
  EXPECT_EQ(first["clientUser"], second["clientUser"]);
}

TEST_F(AnalyticsServiceTest, StartingWhileOffDeletesWhatAnEarlierRunLeft) {
  makeService([](const auto&) { return accepted(); });
  ASSERT_TRUE(record());
  // The first service is released before another one opens the same folder, as it would be between
  // two runs.
  service_.reset();
  makeService([](const auto&) { return accepted(); }, true, false);
  // The leftovers are a pending signal and an identity file. The service is built with collection
  // off, and both have to be gone afterwards.
  service_->start();
  EXPECT_FALSE(record());
  const auto after = snapshot();
  EXPECT_TRUE(after.pending.empty());
  EXPECT_EQ(after.uploadState, AnalyticsUploadState::of(Kind::disabled));
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/installation-id.sha256"));
}

TEST_F(AnalyticsServiceTest, ASpoolThatCannotBeWrittenDropsTheEventAsAStorageFailure) {
  makeService([](const auto&) { return accepted(); });
  // This first event goes through, which shows that the failure below comes from the changed
  // folder and not from the setup.
  ASSERT_TRUE(record());
  // A file where the spool's folder was: no replacement file can be made beside the lists.
  std::filesystem::rename(folder_, folder_ + ".moved");
  directory_.writeFile("production");
  EXPECT_FALSE(record());
  EXPECT_EQ(states().back(), AnalyticsUploadState::of(Kind::storageFailure));
}

}  // namespace
}  // namespace quorrel
