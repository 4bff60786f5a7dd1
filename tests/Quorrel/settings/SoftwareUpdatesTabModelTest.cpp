/*
 * Exercises the updates tab model against a software update surface that has no real updater
 * behind it. The fixture builds a surface from a distribution mode and a made-up set of bundle
 * keys, and the model is read back through its status, channel row and button help. One test
 * compares four builds, and the other drives a single direct build through a channel change, a
 * check and a refused change. The surface gets its handlers and its idle phase before the model is
 * built on it.
 */
#include "Quorrel/settings/SoftwareUpdatesTabModel.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Quorrel/preferences/SettingsStore.h"

namespace quorrel {
namespace {

using ChannelRow = SoftwareUpdatesTabModel::ChannelRow;

// Feed and key are present in both forms, so two development builds made from it differ by the
// staging flag alone.
nlohmann::json updateBundle(bool staging) {
  nlohmann::json keys{{"CFBundleShortVersionString", "2.4"},
                      {"CFBundleVersion", "311"},
                      {"QuorrelUpdateFeedURL", "https://updates.example.org/feed"},
                      {"QuorrelUpdatePublicKey", "KEY"}};
  if (staging) {
    keys["QuorrelUpdateStagingAllowed"] = "YES";
  }
  return keys;
}

class SoftwareUpdatesTabModelTest : public ::testing::Test {
 protected:
  std::shared_ptr<SoftwareUpdateSurface> make(DistributionMode mode, nlohmann::json keys, bool recovery = false) {
    return SoftwareUpdateSurface::make(mode, BundleInfo(std::move(keys)), defaults, gate, recovery);
  }

  // The surface and the assertions share this store, which lets a test read back the channel the
  // surface wrote.
  std::shared_ptr<UserDefaults> defaults = UserDefaults::open("software-updates-tab-test", {});
  UpdateInstallSafetyGate gate;
};

TEST_F(SoftwareUpdatesTabModelTest, ShowsEachBuildsStateInItsOwnWords) {
  const SoftwareUpdatesTabModel store(make(DistributionMode::appStore, updateBundle(false)));
  EXPECT_FALSE(store.status()) << "the store build shows the heading alone";

  // Having a feed and a key is not enough here: without the staging flag a development build stays
  // unavailable.
  const SoftwareUpdatesTabModel unconfigured(make(DistributionMode::development, updateBundle(false)));
  ASSERT_TRUE(unconfigured.status());
  EXPECT_EQ(softwareUpdatePhaseTitle(unconfigured.status()->phase), "Unavailable");
  EXPECT_EQ(unconfigured.channelRow(), ChannelRow::none);
  EXPECT_FALSE(unconfigured.canCheckNow());
  EXPECT_EQ(unconfigured.checkHelp(), unconfigured.status()->summary) << "the disabled button says why";

  const SoftwareUpdatesTabModel staging(make(DistributionMode::development, updateBundle(true)));
  EXPECT_EQ(staging.channelRow(), ChannelRow::staging);
  EXPECT_EQ(softwareUpdateChannelTitle(*staging.status()->channel), "Staging");

  // Recovery mode keeps the picker in view but locks it, unlike the builds above that show no
  // picker at all.
  const SoftwareUpdatesTabModel recovery(make(DistributionMode::direct, updateBundle(false), true));
  EXPECT_EQ(recovery.channelRow(), ChannelRow::picker);
  EXPECT_FALSE(recovery.canChangeChannel());
  EXPECT_EQ(recovery.checkHelp(), "Software updates are unavailable in Recovery Mode.");
}

TEST_F(SoftwareUpdatesTabModelTest, TheChannelGoesThroughTheSurfaceAndARefusalSnapsBack) {
  const auto surface = make(DistributionMode::direct, updateBundle(false));
  int changes = 0;
  surface->channelChangeHandler = [&] { ++changes; };
  // Does nothing, so the check started below never ends and the phase stays at checking when the
  // change is refused.
  surface->checkHandler = [] {};
  surface->setPhase(SoftwareUpdatePhase::idle);
  SoftwareUpdatesTabModel model(surface);
  EXPECT_EQ(model.currentVersionText(), "2.4 (311)");
  int redraws = 0;
  const auto token = model.changed.subscribe([&] { ++redraws; });

  model.chooseChannel(SoftwareUpdateChannel::beta);
  EXPECT_EQ(model.selectedChannel(), SoftwareUpdateChannel::beta);
  EXPECT_EQ(SettingsStore::updateChannel(*defaults), SoftwareUpdateChannel::beta);
  model.chooseChannel(SoftwareUpdateChannel::beta);
  EXPECT_EQ(changes, 1) << "the chosen channel again changes nothing";

  EXPECT_EQ(model.checkHelp(), "Check the Direct update feed now");
  model.checkForUpdates();
  EXPECT_EQ(softwareUpdatePhaseTitle(model.status()->phase), "Checking");
  EXPECT_FALSE(model.canChangeChannel()) << "no channel change while a check runs";
  // Starting the check may redraw as well, so counting restarts here to isolate the redraw of the
  // refusal.
  redraws = 0;
  model.chooseChannel(SoftwareUpdateChannel::production);
  EXPECT_EQ(model.selectedChannel(), SoftwareUpdateChannel::beta);
  EXPECT_EQ(redraws, 1) << "the refused picker is redrawn on the kept channel";
}

}  // namespace
}  // namespace quorrel
