/*
 * Builds the whole analytics runtime on a temporary folder and checks when it collects, what it
 * deletes, how it chooses a transport and how its parts work together. The fixture supplies the
 * bundle values, defaults, clock, main queue and notifications, so a test sets its conditions
 * there and then calls makeComponents. Controller results arrive through the main queue, which
 * runs only while a test drains it; upload delays pass only when the manual clock is advanced.
 * Leftover marker files in each environment's folder show which stores a purge removed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <nlohmann/json.hpp>

#include "Quorrel/analytics/AnalyticsRuntime.h"
#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsNotifications.h"
#include "platform/bundle/BundleInfo.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/fs/WholeFileRead.h"
#include "tests/Quorrel/BackgroundWork.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;
using Kind = AnalyticsUploadState::Kind;
namespace fs = std::filesystem;

// The order matters: the list of remaining folders is collected in this order and compared with
// vectors built from it.
constexpr std::array<const char*, 5> kEnvironments{"unconfigured", "development", "testflight", "test", "production"};

// Answers every batch as accepted and counts the batches.
class AcceptingTransport final : public AnalyticsTransport {
 public:
  // Answers before send returns, on the caller's thread.
  void send(std::vector<std::string>, Completion done) override {
    ++sends;
    done(AnalyticsTransportReceipt{"batch", currentTimestamp()});
  }
  std::atomic<int> sends{0};
};

// Owns what the runtime borrows and starts each test with a marker in every environment's folder,
// plus two files directly under the root as an older layout would have left them.
class AnalyticsRuntimeTest : public ::testing::Test {
 protected:
  AnalyticsRuntimeTest() {
    // What earlier runs and layouts left: every environment's store and the old root files.
    for (const char* environment : kEnvironments) {
      fs::create_directories(root() + "/" + environment);
      directory_.writeFile(std::string("Quorrel/Analytics/") + environment + "/marker");
    }
    directory_.writeFile("Quorrel/Analytics/pending.jsonl");
    directory_.writeFile("Quorrel/Analytics/installation-id.sha256");
  }

  // The purge after a switch-off runs off the main queue and answers on it: let it finish first.
  ~AnalyticsRuntimeTest() override { settleBackgroundWork(mainQueue_); }

  // Must name the same folder as the relative "Quorrel/Analytics" paths given to writeFile.
  std::string root() const { return directory_.path() + "/Quorrel/Analytics"; }

  // An empty optional leaves its key unset, which is not the same as storing false: the table
  // below has cases for both. The bundle is handed over by address, so a test may replace bundle_
  // after this call as long as it does so before makeComponents.
  AnalyticsRuntime::Inputs inputs(std::optional<bool> collectionSwitch, std::optional<bool> acknowledged) {
    defaults_ = UserDefaults::open("analytics-runtime-test", {});
    if (collectionSwitch) {
      defaults_->set(settings::analyticsCollectionEnabled.key, *collectionSwitch);
    }
    if (acknowledged) {
      defaults_->set(settings::analyticsDisclosureAcknowledged.key, *acknowledged);
    }
    AnalyticsRuntime::Inputs made;
    made.bundle = &bundle_;
    made.defaults = defaults_;
    made.xdg = XdgEnvironment{directory_.path(), std::nullopt, std::nullopt, std::nullopt, directory_.path()};
    made.clock = &clock_;
    made.mainQueue = &mainQueue_;
    made.notifications = &notifications_;
    return made;
  }

  // Looks for the marker and not just the folder, because the runtime creates the active
  // environment's folder again after a purge.
  std::vector<std::string> remainingEnvironments() const {
    std::vector<std::string> remaining;
    for (const char* environment : kEnvironments) {
      if (fs::exists(root() + "/" + environment + "/marker")) {
        remaining.emplace_back(environment);
      }
    }
    return remaining;
  }

  // Runs `start` with a completion and drains the main queue until it was called.
  void runOnMain(const std::function<void(Reply<void>)>& start) {
    bool finished = false;
    start([&finished] { finished = true; });
    EXPECT_TRUE(mainQueue_.drainUntil([&] { return finished; }, 20s)) << "the operation never finished";
  }

  // The runtime holds plain pointers to several of these members. Tests keep the components in
  // local variables, which are gone before the fixture is destroyed, so the members outlive their
  // users.
  testing::TemporaryDirectory directory_;
  BundleInfo bundle_{nlohmann::json::object()};
  std::shared_ptr<UserDefaults> defaults_;
  ManualClock clock_;
  MainQueue mainQueue_;
  NotificationCenter notifications_;
};

TEST_F(AnalyticsRuntimeTest, CollectsOnlyOnceTheDisclosureWasAcknowledgedAndPurgesAccordingly) {
  // Without collection, every store is purged, the active one too. With collection in a named
  // environment, only that environment's store stays. With collection but no recognised
  // environment, nothing is removed, since the runtime cannot tell which store is the current one.
  // Spaces around the name are ignored, as in " production ", but its case is not: "Production"
  // counts as unconfigured.
  const struct {
    const char* name;
    std::optional<bool> collectionSwitch;
    std::optional<bool> acknowledged;
    const char* environment;  // null: no environment key
    bool collecting;
    std::vector<std::string> remaining;
  } cases[] = {
      {"nothing chosen", {}, {}, nullptr, false, {}},
      {"acknowledged, unconfigured", {}, true, nullptr, true, {kEnvironments.begin(), kEnvironments.end()}},
      {"switched off", false, true, nullptr, false, {}},
      {"acknowledged, production", {}, true, " production ", true, {"production"}},
      {"another case is no environment", {}, true, "Production", true, {kEnvironments.begin(), kEnvironments.end()}},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    // Earlier rows delete folders and markers, so each row has to lay them out again.
    for (const char* environment : kEnvironments) {
      fs::create_directories(root() + "/" + environment);
      directory_.writeFile(std::string("Quorrel/Analytics/") + environment + "/marker");
    }
    directory_.writeFile("Quorrel/Analytics/pending.jsonl");
    bundle_ = BundleInfo(entry.environment ? nlohmann::json{{"QuorrelAnalyticsEnvironment", entry.environment}}
                                           : nlohmann::json::object());
    auto made = AnalyticsRuntime::makeComponents(inputs(entry.collectionSwitch, entry.acknowledged));
    ASSERT_TRUE(made) << made.error().message();
    EXPECT_EQ(made->collectionEnabledAtCreation, entry.collecting);
    EXPECT_EQ(made->controller->isEnabled(), entry.collecting);
    EXPECT_EQ(made->activity->enabled, entry.collecting);
    // The mode stays at network even for a build without configuration; what holds uploads back
    // there is the missing configuration, not another transport.
    EXPECT_EQ(made->transportMode, AnalyticsRuntime::TransportMode::network);
    EXPECT_EQ(remainingEnvironments(), entry.remaining);
    EXPECT_FALSE(fs::exists(root() + "/pending.jsonl"));
    const std::string active =
        entry.environment && std::string_view(entry.environment) == " production " ? "production" : "unconfigured";
    // The active spool file must exist and be empty even when collection is off, so the store is
    // set up in both cases. The next check shows that the installation identifier is written only
    // when collecting.
    EXPECT_EQ(readWholeFile(root() + "/" + active + "/pending.jsonl"), "");
    EXPECT_EQ(fs::exists(root() + "/" + active + "/installation-id.sha256"), entry.collecting);
  }
}

TEST_F(AnalyticsRuntimeTest, AnUnconfiguredBuildSpoolsButNeverSends) {
  auto made = AnalyticsRuntime::makeComponents(inputs({}, true));
  ASSERT_TRUE(made);
  // A new controller has to ask the service for its state first, and the answer comes through the
  // main queue.
  runOnMain([&](Reply<void> done) { made->controller->refreshSnapshot(std::move(done)); });
  const auto& before = made->controller->snapshot();
  EXPECT_EQ(before.uploadState,
            AnalyticsUploadState::configurationMissing(AnalyticsConfigurationState::missingAppIDAndNamespace));
  EXPECT_EQ(before.deploymentEnvironment, AnalyticsDeploymentEnvironment::unconfigured);
  EXPECT_EQ(before.destinationHost, std::nullopt);
  bool delivered = false;
  made->controller->record(AnalyticsEvent{AnalyticsEvent::AppLaunched{}}, [&delivered] { delivered = true; });
  // Delivered first, then the snapshot that follows the record.
  EXPECT_TRUE(
      mainQueue_.drainUntil([&] { return delivered && made->controller->snapshot().pending.size() == 1; }, 20s));
  // No task on the clock means that no upload was scheduled for the signal that was just spooled.
  EXPECT_EQ(clock_.pendingTaskCount(), 0U);
}

TEST_F(AnalyticsRuntimeTest, ATestProcessKeepsItsSignalsWhileEveryUploadFails) {
  auto test = inputs({}, true);
  test.isTestProcess = true;
  // A complete configuration, so that missing values cannot be the reason why nothing is sent. The
  // upload has to be scheduled and then fail in the transport that is disabled for tests.
  bundle_ = BundleInfo(nlohmann::json{{"QuorrelAnalyticsEnvironment", "production"},
                                      {"QuorrelTelemetryDeckNamespace", "quorrel"},
                                      {"QuorrelTelemetryDeckAppID", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"},
                                      {"QuorrelAnalyticsIngestHost", "ingest.example"}});
  auto made = AnalyticsRuntime::makeComponents(test);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->transportMode, AnalyticsRuntime::TransportMode::disabledForTests);
  // The test blocks on this promise without draining the main queue, so the service's own
  // completion must not depend on that queue, unlike the controller's.
  std::promise<bool> recorded;
  made->service->record(AnalyticsEvent{AnalyticsEvent::AppLaunched{}},
                        [&](bool pending) { recorded.set_value(pending); });
  ASSERT_TRUE(recorded.get_future().get());
  // Waits until the service has scheduled its upload. Advancing the clock before that would let
  // the 30 seconds pass with nothing to fire, and the upload would then wait for a later time.
  clock_.waitForPendingTasks(1);
  clock_.advance(30s);
  clock_.waitForPendingTasks(1);  // the first retry is scheduled once the upload failed
  runOnMain([&](Reply<void> done) { made->controller->refreshSnapshot(std::move(done)); });
  EXPECT_EQ(made->controller->snapshot().uploadState, AnalyticsUploadState::retryScheduled(1, 30));
  ASSERT_EQ(made->controller->snapshot().pending.size(), 1U);
  // The failed upload raises the count on the signal and keeps it in the spool; dropping it would
  // lose data after a single failure.
  EXPECT_EQ(made->controller->snapshot().pending[0].retryCount, 1);

  auto injected = inputs({}, true);
  injected.isTestProcess = true;
  // A transport that was passed in wins over the test-process rule, so a test can still exercise
  // sending.
  injected.transport = std::make_shared<AcceptingTransport>();
  EXPECT_EQ(AnalyticsRuntime::makeComponents(injected)->transportMode, AnalyticsRuntime::TransportMode::injected);
}

TEST_F(AnalyticsRuntimeTest, FailsWithoutAWritableDataFolder) {
  auto noHome = inputs({}, true);
  // With no home or data folder given at all, the runtime has no path to build on and fails before
  // it touches the disk.
  noHome.xdg = XdgEnvironment{};
  EXPECT_EQ(AnalyticsRuntime::makeComponents(noHome).error().code, AnalyticsRuntimeErrorCode::noDataFolder);

  // The fixture has already created this folder, so it must go before a file can take its name.
  // The path is then known but cannot be used as a folder, which is reported with a different
  // code.
  fs::remove_all(directory_.path() + "/Quorrel");
  directory_.writeFile("Quorrel");  // a file where the product folder belongs
  const auto blocked = AnalyticsRuntime::makeComponents(inputs({}, true));
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error().code, AnalyticsRuntimeErrorCode::spoolUnavailable);
}

TEST_F(AnalyticsRuntimeTest, ControllerStoresARefusedChoiceWithoutSwitching) {
  // The disclosure was declined here, so collection is off whatever the switch says.
  auto made = AnalyticsRuntime::makeComponents(inputs({}, false));
  ASSERT_TRUE(made);
  int announced = 0;
  const auto token = notifications_.addObserver(std::string(settings_notifications::analyticsSettingsChanged),
                                                [&announced](const Notification&) { ++announced; });
  bool recordedWhileOff = false;
  made->controller->record(AnalyticsEvent{AnalyticsEvent::AppLaunched{}}, [&] { recordedWhileOff = true; });
  EXPECT_TRUE(recordedWhileOff);  // at once: nothing to record
  runOnMain([&](Reply<void> done) {
    made->controller->setCollectionEnabled(true, std::move(done));
    // Nothing has to be switched, so the controller does not enter its working state.
    EXPECT_FALSE(made->controller->isWorking());
  });
  // The user's choice is stored and announced once although it has no effect yet: both the
  // controller and the service's snapshot still say disabled.
  EXPECT_EQ(defaults_->boolValue(settings::analyticsCollectionEnabled.key), true);
  EXPECT_EQ(announced, 1);
  EXPECT_FALSE(made->controller->isEnabled());
  EXPECT_FALSE(made->controller->snapshot().enabled);
  EXPECT_TRUE(made->controller->snapshot().pending.empty());
}

TEST_F(AnalyticsRuntimeTest, ControllerDisablesThenPurgesThenRefreshes) {
  auto made = AnalyticsRuntime::makeComponents(inputs({}, true));
  ASSERT_TRUE(made);
  bool delivered = false;
  // Puts one signal into the spool first; otherwise the check for an empty list after the purge
  // would pass with nothing deleted.
  made->controller->record(AnalyticsEvent{AnalyticsEvent::AppLaunched{}}, [&delivered] { delivered = true; });
  ASSERT_TRUE(mainQueue_.drainUntil([&] { return delivered; }, 20s));
  fs::create_directories(root() + "/test");
  runOnMain([&](Reply<void> done) {
    made->controller->setCollectionEnabled(false, std::move(done));
    EXPECT_FALSE(made->controller->isEnabled());  // at once, before the service answered
    // Must be read inside the lambda: by the time runOnMain returns, the work is done and the flag
    // is down again.
    EXPECT_TRUE(made->controller->isWorking());
  });
  EXPECT_FALSE(made->controller->isWorking());
  EXPECT_EQ(made->controller->snapshot().uploadState, AnalyticsUploadState::of(Kind::disabled));
  EXPECT_TRUE(made->controller->snapshot().pending.empty());
  // The active store is already cleared when the completion runs, so this needs no waiting, while
  // the folders of other environments go later and are polled for below.
  EXPECT_FALSE(fs::exists(root() + "/unconfigured/installation-id.sha256"));
  // The purge runs off the main queue; the folder of another environment goes.
  EXPECT_TRUE(mainQueue_.drainUntil([&] { return !fs::exists(root() + "/test"); }, 20s));
  // Only the contents of the active environment go; its folder stays.
  EXPECT_TRUE(fs::exists(root() + "/unconfigured"));
}

// Viewers, the command-line service and the shutdown work each keep the recorder, and any of
// them may outlast the app's own components.
TEST_F(AnalyticsRuntimeTest, TheActivityRecorderKeepsItsQueueWhenTheOtherComponentsAreGone) {
  // Declared outside the block so that it is the only component left once the others are destroyed
  // at the closing brace.
  std::shared_ptr<AnalyticsActivityRecorder> activity;
  {
    auto made = AnalyticsRuntime::makeComponents(inputs({}, true));
    ASSERT_TRUE(made);
    activity = made->activity;
  }
  std::promise<void> ran;
  activity->perform([&ran](AnalyticsActivityRecorder&) { ran.set_value(); });
  // A work item that was dropped would leave the promise unset, and the wait would end in a
  // timeout. The time limit turns that into a failure and not a test that hangs.
  EXPECT_EQ(ran.get_future().wait_for(20s), std::future_status::ready);
}

// What the app counts reaches the analytics service at a flush, not only the recorder's memory.
TEST_F(AnalyticsRuntimeTest, TheActivityRecorderHandsItsSummariesToTheService) {
  auto made = AnalyticsRuntime::makeComponents(inputs(true, true));
  ASSERT_TRUE(made);
  std::promise<AnalyticsActivityRecorder::FlushResult> flushed;
  // Recording and flushing happen in one work item, so the usage is already counted when the flush
  // starts. The result comes back through a second callback, which is why the promise is captured
  // at both levels.
  made->activity->perform([&flushed](AnalyticsActivityRecorder& recorder) {
    recorder.recordCLIUsed();
    recorder.flush([&flushed](AnalyticsActivityRecorder::FlushResult result) { flushed.set_value(result); });
  });
  auto result = flushed.get_future();
  ASSERT_EQ(result.wait_for(20s), std::future_status::ready);
  const AnalyticsActivityRecorder::FlushResult flush = result.get();
  EXPECT_TRUE(flush.ran);
  // Without this check the comparison below would also hold for a flush that found nothing, as 0
  // equals 0.
  EXPECT_GT(flush.found, 0);
  EXPECT_EQ(flush.accepted, flush.found);
}

}  // namespace
}  // namespace quorrel
