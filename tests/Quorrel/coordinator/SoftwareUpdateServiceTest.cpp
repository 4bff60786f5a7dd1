/*
 * Tests the service that joins an updater, the update surface and the install safety gate, using a
 * fake updater that logs its calls. User actions enter through the surface and reach the updater;
 * the updater's events are played by calling the service's own methods. The surface has to exist
 * before the service, which installs its handlers on it, and both share one gate so that protected
 * work can hold back a relaunch.
 */
#include "Quorrel/coordinator/SoftwareUpdateService.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace quorrel {
namespace {

using Activity = UpdateInstallSafetyGate::Activity;

// Records what the service asks of it.
struct FakeUpdater final : SoftwareUpdater {
  std::vector<std::string>* calls;
  // The setter below only logs and leaves this alone, so the getter goes on answering false after
  // "automatic on".
  bool automatic = false;
  explicit FakeUpdater(std::vector<std::string>& log) : calls(&log) {}
  void start() override { calls->push_back("start"); }
  void checkForUpdates() override { calls->push_back("check"); }
  bool automaticallyChecksForUpdates() const override { return automatic; }
  void setAutomaticallyChecksForUpdates(bool enabled) override {
    calls->push_back(enabled ? "automatic on" : "automatic off");
  }
  void resetUpdateCycleAfterShortDelay() override { calls->push_back("reset cycle"); }
};

class SoftwareUpdateServiceTest : public ::testing::Test {
 protected:
  // The key is fixed and only the feed varies, so a refused bundle is refused because of its feed.
  static BundleInfo bundle(const char* feed) {
    return BundleInfo(nlohmann::json{{"QuorrelUpdateFeedURL", feed}, {"QuorrelUpdatePublicKey", "KEY"}});
  }
  std::shared_ptr<SoftwareUpdateService> make(const char* feed = "https://updates.example.org/feed") {
    // The surface is kept in the fixture even when no service results, so a test can check that it
    // was left without handlers.
    surface = SoftwareUpdateSurface::make(DistributionMode::direct, bundle(feed), defaults, gate, false);
    return SoftwareUpdateService::make(gate, surface, bundle(feed),
                                       [this](SoftwareUpdater::Delegate&) { return std::make_unique<FakeUpdater>(calls); });
  }

  std::shared_ptr<UserDefaults> defaults = UserDefaults::open("software-update-service-test", {});
  UpdateInstallSafetyGate gate;
  std::shared_ptr<SoftwareUpdateSurface> surface;
  std::vector<std::string> calls;
};

TEST_F(SoftwareUpdateServiceTest, AnUnusableBundleGetsNoServiceAndTheSurfaceNoHandlers) {
  // The first feed isn't https and the second has a .invalid host; each is enough to refuse the
  // bundle. The empty log shows that no updater was started.
  for (const char* feed : {"http://updates.example.org/feed", "https://feed.invalid/x"}) {
    EXPECT_EQ(make(feed), nullptr) << feed;
    EXPECT_FALSE(surface->canChangeChannel()) << feed;
    EXPECT_TRUE(calls.empty()) << feed;
  }
}

TEST_F(SoftwareUpdateServiceTest, ConnectsTheSurfaceControlsToTheUpdater) {
  const auto service = make();
  ASSERT_NE(service, nullptr);
  EXPECT_EQ(calls, std::vector<std::string>{"start"});
  EXPECT_FALSE(*surface->automaticallyChecksForUpdates) << "the updater's own setting";
  surface->setAutomaticallyChecksForUpdates(true);
  surface->checkForUpdates();
  surface->selectChannel(SoftwareUpdateChannel::beta);  // refused: a check runs
  // There is no "reset cycle" entry, which shows that the beta choice made during the check never
  // reached the updater.
  EXPECT_EQ(calls, (std::vector<std::string>{"start", "automatic on", "check"}));
  // Ends the cycle begun by the check. Only now, back in idle, can the same beta choice succeed.
  service->updateCycleDidFinish();
  EXPECT_EQ(surface->phase(), SoftwareUpdatePhase::idle);
  surface->selectChannel(SoftwareUpdateChannel::beta);
  EXPECT_EQ(service->allowedChannels(), std::set<std::string>{"beta"});
  surface->selectChannel(SoftwareUpdateChannel::production);
  // Production is expressed as an empty set, not as a channel name.
  EXPECT_TRUE(service->allowedChannels().empty());
  EXPECT_EQ(calls.back(), "reset cycle");
}

TEST_F(SoftwareUpdateServiceTest, ARelaunchWaitsForTheLastProtectedWorkAndStaysStaged) {
  const auto service = make();
  int relaunches = 0;
  EXPECT_FALSE(service->shouldPostponeRelaunch([&] { ++relaunches; })) << "nothing runs: relaunch now";
  EXPECT_EQ(surface->phase(), SoftwareUpdatePhase::staged);
  EXPECT_EQ(relaunches, 0) << "a relaunch not held is the updater's own";

  gate.beginWork(Activity::scan, "/data");
  // True means the service has taken over the relaunch and will run the callback itself when the
  // gate is free.
  EXPECT_TRUE(service->shouldPostponeRelaunch([&] { ++relaunches; }));
  service->updateCycleDidFinish();
  EXPECT_EQ(surface->phase(), SoftwareUpdatePhase::staged) << "a verified update waits for its relaunch";
  EXPECT_EQ(surface->snapshot->status->detail, "Waiting for: Scan.");
  gate.endWork(Activity::scan, "/data");
  // One begin is followed by two ends. The count of 1 shows that the held relaunch runs once and
  // the surplus end doesn't repeat it.
  gate.endWork(Activity::scan, "/data");
  EXPECT_EQ(relaunches, 1);
}

}  // namespace
}  // namespace quorrel
