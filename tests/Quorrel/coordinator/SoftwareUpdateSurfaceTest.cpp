/*
 * Tests the state behind the software update controls: whether updates are offered at all, what
 * the status text says, and when a check or channel change is allowed. The bundle keys,
 * distribution mode and Recovery flag settle the starting phase and channel. After that, handlers,
 * setPhase() and the safety gate drive changes, and the tests read them back through the snapshot
 * and the command line status. No service is created here, so the tests install the handlers
 * themselves.
 */
#include "Quorrel/coordinator/SoftwareUpdateSurface.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "Quorrel/preferences/SettingsStore.h"

namespace quorrel {
namespace {

using Phase = SoftwareUpdatePhase;
using Channel = SoftwareUpdateChannel;
using Activity = UpdateInstallSafetyGate::Activity;

constexpr std::string_view kDirectUnconfigured = "Software update metadata is not configured for this Direct build.";
constexpr std::string_view kDevelopmentUnconfigured =
    "Software updates are unavailable until an explicit staging feed and key are configured.";

// A null argument leaves its key out altogether, so "no feed" means an absent key and not a key
// holding null. The version keys are always present, for the version check in the table test.
nlohmann::json bundleKeys(nlohmann::json feed, nlohmann::json key, nlohmann::json staging = nullptr) {
  nlohmann::json keys{{"CFBundleShortVersionString", "1.4"}, {"CFBundleVersion", "1407"}};
  if (!feed.is_null()) keys["QuorrelUpdateFeedURL"] = feed;
  if (!key.is_null()) keys["QuorrelUpdatePublicKey"] = key;
  if (!staging.is_null()) keys["QuorrelUpdateStagingAllowed"] = staging;
  return keys;
}

class SoftwareUpdateSurfaceTest : public ::testing::Test {
 protected:
  std::shared_ptr<SoftwareUpdateSurface> make(DistributionMode mode, nlohmann::json keys, bool recovery = false) {
    return SoftwareUpdateSurface::make(mode, BundleInfo(std::move(keys)), defaults, gate, recovery);
  }
  std::shared_ptr<SoftwareUpdateSurface> configuredDirect() {
    return make(DistributionMode::direct, bundleKeys("https://updates.example.org/feed.xml", "KEY"));
  }
  // Only for a visible surface: the store build's snapshot has no status to dereference. The
  // reference leads into the current snapshot, so fetch it again after a change, as the tests do.
  static const SoftwareUpdateStatusSnapshot& status(const SoftwareUpdateSurface& surface) {
    return *surface.snapshot->status;
  }

  std::shared_ptr<UserDefaults> defaults = UserDefaults::open("software-update-surface-test", {});
  UpdateInstallSafetyGate gate;
};

TEST_F(SoftwareUpdateSurfaceTest, DecidesFromTheBundleWhetherUpdatesCanBeOffered) {
  const struct {
    const char* label;
    DistributionMode mode;
    nlohmann::json keys;
    bool recovery;
    Phase phase;
    // Empty when the bundle can't offer updates. In Recovery Mode the configuration is still
    // valid, so the channel stays production although the phase is unavailable.
    std::optional<Channel> channel;
    std::string_view summary;
    // Reported whenever the feed parses as a URL with a host, even if that feed is then refused,
    // as with plain http.
    std::optional<std::string> host;
  } cases[] = {
      {"no feed", DistributionMode::direct, bundleKeys(nullptr, "KEY"), false, Phase::unavailable, std::nullopt,
       kDirectUnconfigured, std::nullopt},
      {"plain http", DistributionMode::direct, bundleKeys("http://updates.example.org/f", "KEY"), false,
       Phase::unavailable, std::nullopt, kDirectUnconfigured, "updates.example.org"},
      {".invalid host", DistributionMode::direct, bundleKeys("https://feed.invalid/f", "KEY"), false,
       Phase::unavailable, std::nullopt, kDirectUnconfigured, "feed.invalid"},
      {"blank key", DistributionMode::direct, bundleKeys("https://u.example.org/f", " \n\t"), false,
       Phase::unavailable, std::nullopt, kDirectUnconfigured, "u.example.org"},
      {"placeholder key", DistributionMode::direct,
       bundleKeys("https://u.example.org/f", std::string(SoftwareUpdateBundleConfiguration::unprovisionedPublicKey)),
       false, Phase::unavailable, std::nullopt, kDirectUnconfigured, "u.example.org"},
      {"feed not a URL", DistributionMode::direct, bundleKeys("updates example", "KEY"), false, Phase::unavailable,
       std::nullopt, kDirectUnconfigured, std::nullopt},
      {"configured direct", DistributionMode::direct, bundleKeys("HTTPS://u.example.org:8443/f", "KEY"), false,
       Phase::idle, Channel::production, "Ready to check for stable updates.", "u.example.org"},
      {"configured direct, Recovery", DistributionMode::direct, bundleKeys("https://u.example.org/f", "KEY"), true,
       Phase::unavailable, Channel::production, "Software updates are unavailable in Recovery Mode.",
       "u.example.org"},
      {"development without staging", DistributionMode::development, bundleKeys("https://u.example.org/f", "KEY"),
       false, Phase::unavailable, std::nullopt, kDevelopmentUnconfigured, "u.example.org"},
      {"development, staging \"YES\"", DistributionMode::development,
       bundleKeys("https://u.example.org/f", "KEY", "YES"), false, Phase::idle, Channel::staging,
       "Ready to check for staging updates.", "u.example.org"},
      {"development, staging \"1\"", DistributionMode::development, bundleKeys("https://u.example.org/f", "KEY", "1"),
       false, Phase::idle, Channel::staging, "Ready to check for staging updates.", "u.example.org"},
      {"development, staging true", DistributionMode::development, bundleKeys("https://u.example.org/f", "KEY", true),
       false, Phase::idle, Channel::staging, "Ready to check for staging updates.", "u.example.org"},
      {"development, staging \"no\"", DistributionMode::development,
       bundleKeys("https://u.example.org/f", "KEY", "no"), false, Phase::unavailable, std::nullopt,
       kDevelopmentUnconfigured, "u.example.org"},
  };
  for (const auto& testCase : cases) {
    const auto surface = make(testCase.mode, testCase.keys, testCase.recovery);
    // An assertion that stops the test, because the next line dereferences a status that only a
    // visible surface has.
    ASSERT_EQ(surface->snapshot->visibility, SoftwareUpdateVisibility::visible) << testCase.label;
    const SoftwareUpdateStatusSnapshot& shown = status(*surface);
    EXPECT_EQ(shown.phase, testCase.phase) << testCase.label;
    EXPECT_EQ(shown.channel, testCase.channel) << testCase.label;
    EXPECT_EQ(shown.summary, testCase.summary) << testCase.label;
    EXPECT_EQ(shown.feedHostname, testCase.host) << testCase.label;
    // Among these starting states only idle permits a check; unavailable never does, whatever the
    // reason.
    EXPECT_EQ(shown.canCheckNow, testCase.phase == Phase::idle) << testCase.label;
    EXPECT_EQ(shown.currentVersion, "1.4") << testCase.label;
  }
  // With no version keys, both version and build fall back to the text "development", even though
  // the mode is direct.
  const auto bare = make(DistributionMode::direct, nlohmann::json::object());
  EXPECT_EQ(status(*bare).currentVersion, "development");
  EXPECT_EQ(status(*bare).currentBuild, "development");
}

TEST_F(SoftwareUpdateSurfaceTest, TheStoreBuildOmitsUpdatesAndIgnoresEveryControl) {
  // The feed and key would be valid for a direct build, so the omission can only come from the
  // mode.
  const auto surface = make(DistributionMode::appStore, bundleKeys("https://u.example.org/f", "KEY"));
  int handled = 0;
  // Handlers are installed on purpose: the zero count below then shows that the surface itself
  // ignores the controls, not that nobody was listening.
  surface->checkHandler = [&] { ++handled; };
  surface->channelChangeHandler = [&] { ++handled; };
  surface->checkForUpdates();
  surface->selectChannel(Channel::beta);
  surface->reloadChannelFromDefaults();
  EXPECT_EQ(*surface->snapshot, (SoftwareUpdateSnapshot{SoftwareUpdateVisibility::omitted, std::nullopt}));
  EXPECT_EQ(handled, 0);
  // The command line gets no status at all, as opposed to one that says "unavailable".
  EXPECT_EQ(surface->commandLineStatus(), std::nullopt);
}

TEST_F(SoftwareUpdateSurfaceTest, ChecksAndChannelChangesNeedTheServiceHandlersAndAnIdleCycle) {
  const auto surface = configuredDirect();
  EXPECT_FALSE(surface->canChangeChannel()) << "no update service yet";
  surface->setAutomaticallyChecksForUpdates(false);
  // The switch starts as true and stays so, because turning it off needs a service behind it.
  EXPECT_TRUE(*surface->automaticallyChecksForUpdates) << "without a service the switch does nothing";

  int checks = 0;
  int channelChanges = 0;
  // From here the test plays the service. Both handlers only count, so any change of state seen
  // below is the surface's own doing.
  surface->checkHandler = [&] { ++checks; };
  surface->channelChangeHandler = [&] { ++channelChanges; };
  EXPECT_TRUE(surface->canChangeChannel());
  // Refused although the surface is idle and has its handlers. The single channel change counted
  // further down shows that the refusal didn't call the handler.
  surface->selectChannel(Channel::staging);
  EXPECT_EQ(*surface->selectedChannel, Channel::production) << "staging is never chosen by hand";
  surface->selectChannel(Channel::beta);
  EXPECT_EQ(*surface->selectedChannel, Channel::beta);
  // The choice is also written to the user defaults, which is where reloadChannelFromDefaults()
  // looks.
  EXPECT_EQ(SettingsStore::updateChannel(*defaults), Channel::beta);
  EXPECT_EQ(status(*surface).summary, "Ready to check for beta updates.");
  EXPECT_EQ(channelChanges, 1);

  surface->checkForUpdates();
  EXPECT_EQ(checks, 1);
  // The surface enters this phase by itself when it passes the check on, without waiting for the
  // service to report.
  EXPECT_EQ(status(*surface).phase, Phase::checking);
  EXPECT_EQ(status(*surface).summary, "Checking for updates.");
  EXPECT_TRUE(status(*surface).canCheckNow) << "a check may be asked for again while one runs";
  EXPECT_FALSE(surface->canChangeChannel());

  // Writes the setting behind the surface's back, as a change made elsewhere would.
  SettingsStore::setUpdateChannel(Channel::production, *defaults);
  // The check is still running and canChangeChannel() is false, yet the reload takes effect and
  // calls the change handler: it follows a setting already stored and isn't held to the limits of
  // a choice by hand.
  surface->reloadChannelFromDefaults();
  EXPECT_EQ(*surface->selectedChannel, Channel::production);
  EXPECT_EQ(channelChanges, 2);
}

TEST_F(SoftwareUpdateSurfaceTest, AStagedUpdateSaysWhatItsRelaunchWaitsForUntilTheGateIsFree) {
  const auto surface = configuredDirect();
  // The work begins before the phase is set, so the staged text has a blocker to name from the
  // start.
  gate.beginWork(Activity::scan, "/data");
  surface->setPhase(Phase::staged);
  EXPECT_EQ(status(*surface).summary, "A verified update will be installed after current work finishes.");
  EXPECT_EQ(status(*surface).detail, "Waiting for: Scan.");
  // Unlike during a check, a new one can't be asked for while a verified update is waiting.
  EXPECT_FALSE(status(*surface).canCheckNow);
  auto reply = surface->commandLineStatus();
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->phase, QuorrelCLIUpdatePhase::staged);
  EXPECT_EQ(reply->relaunchReadiness, QuorrelCLIUpdateRelaunchReadiness::waitingForProtectedWork);
  EXPECT_EQ(reply->blockingActivities, std::vector<std::string>{"Scan"});

  // Nothing is called on the surface between this and the next check; the gate's change alone
  // rewrites the detail. The scan began first but is listed second, so the names don't follow
  // starting order.
  gate.beginWork(Activity::duplicateAnalysis, "/data");
  EXPECT_EQ(status(*surface).detail, "Waiting for: Duplicate Analysis, Scan.") << "the gate refreshes the surface";
  gate.endWork(Activity::duplicateAnalysis, "/data");
  // The last blocker ends, and the text turns from waiting to ready while the phase remains
  // staged.
  gate.endWork(Activity::scan, "/data");
  EXPECT_EQ(status(*surface).summary, "Ready to relaunch and finish installing the verified update.");
  EXPECT_EQ(status(*surface).detail, "No scan, duplicate analysis, or filesystem action is blocking relaunch.");
  // Fetched again, as the earlier reply is a copy from when the scan was still running.
  reply = surface->commandLineStatus();
  EXPECT_EQ(reply->relaunchReadiness, QuorrelCLIUpdateRelaunchReadiness::safeToRelaunch);
  // With nothing blocking, the list is absent, not empty.
  EXPECT_EQ(reply->blockingActivities, std::nullopt);

  surface->setPhase(Phase::idle);
  EXPECT_EQ(status(*surface).detail,
            "Update checks contact updates.example.org and do not send scan paths, file names, or volume data.");
  // Readiness is left out when idle, as there is no update to relaunch for; the channel is still
  // reported.
  EXPECT_EQ(surface->commandLineStatus()->relaunchReadiness, std::nullopt);
  EXPECT_EQ(surface->commandLineStatus()->channel, QuorrelCLIUpdateChannel::production);
}

}  // namespace
}  // namespace quorrel
