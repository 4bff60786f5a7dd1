/*
 * Drives the advanced tab's model against a test settings store, an update surface and a main
 * queue that the tests drain by hand. The update handlers and the quit callback append to one
 * list, so a test can check order as well as occurrence. A clear of saved data is merely captured,
 * and the test answers it when it wants: with a failure, with success, or after the model is gone.
 * The last test turns to the debug page's model, which works on the same store.
 */
#include "Quorrel/settings/AdvancedTabModel.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

#include "Quorrel/coordinator/SoftwareUpdateSurface.h"
#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/preferences/SettingsTestSupport.h"
#include "Quorrel/settings/DebugTabModel.h"
#include "platform/dispatch/MainQueue.h"

namespace quorrel {
namespace {

namespace notify = settings_notifications;
constexpr std::string_view kHideKey = "quorrel.featureGuide.hideUntilNewFeatures";
constexpr std::string_view kSuppressKey = "quorrel.featureGuide.suppressAutomaticPrompts";

class AdvancedTabModelTest : public testing::SettingsDefaultsTest {
 protected:
  AdvancedTabModelTest() {
    // Both handlers write to the list that the quit callback also uses, so one comparison shows
    // what ran and in which order.
    updates->automaticChecksHandler = [this](bool on) { calls.push_back(on ? "automatic on" : "automatic off"); };
    updates->channelChangeHandler = [this] { calls.push_back("channel changed"); };
  }

  AdvancedTabModel makeModel() {
    return AdvancedTabModel({.defaults = defaults,
                             .softwareUpdates = updates,
                             .clearSavedData = [this](AdvancedTabServices::ClearAnswer answer) {
                               // Nothing is cleared here. The answer is kept, and the model stays
                               // in its clearing state until a test calls it.
                               ++clearsStarted;
                               pendingClear = std::move(answer);
                             },
                             .quit = [this] { calls.push_back("quit"); },
                             .mainQueue = &queue});
  }

  UpdateInstallSafetyGate gate;
  // Has to stay below gate, because members are initialized in declaration order and this
  // initializer uses it.
  std::shared_ptr<SoftwareUpdateSurface> updates = SoftwareUpdateSurface::make(
      DistributionMode::direct,
      BundleInfo(nlohmann::json{{"QuorrelUpdateFeedURL", "https://u.example.org/f"}, {"QuorrelUpdatePublicKey", "K"}}),
      defaults, gate, false);
  int clearsStarted = 0;
  AdvancedTabServices::ClearAnswer pendingClear;
  std::vector<std::string> calls;
  MainQueue queue;
  testing::PostedNotifications posted{{notify::featureGuideSettingsChanged, notify::debugSettingsChanged}};
};

TEST_F(AdvancedTabModelTest, AFreshInstallShowsTheSwitchOffAndTheSwitchWritesRatherThanRemoves) {
  auto model = makeModel();
  EXPECT_FALSE(model.alwaysShowFeatureGuide());
  EXPECT_FALSE(model.canForgetNeverForPrompts());
  EXPECT_TRUE(posted.posted.empty());

  // The switch is the inverse of the stored hide flag: turning it on stores false, turning it off
  // stores true.
  model.setAlwaysShowFeatureGuide(true);
  EXPECT_EQ(defaults->boolValue(kHideKey), false) << "written as false, never removed";
  model.setAlwaysShowFeatureGuide(false);
  EXPECT_EQ(defaults->boolValue(kHideKey), true);
  EXPECT_EQ(posted.posted.size(), 2u);
}

TEST_F(AdvancedTabModelTest, ForgettingNeverWritesFalseOnceAndDisablesItself) {
  defaults->set(kSuppressKey, true);  // as a Recovery session seeds it
  auto model = makeModel();
  ASSERT_TRUE(model.canForgetNeverForPrompts());
  model.forgetNeverForPrompts();
  // By now there is nothing left to forget, so this call writes nothing and the count below stays
  // at one.
  model.forgetNeverForPrompts();
  EXPECT_EQ(defaults->boolValue(kSuppressKey), false);
  EXPECT_FALSE(model.canForgetNeverForPrompts());
  EXPECT_EQ(posted.posted.size(), 1u);
}

TEST_F(AdvancedTabModelTest, RestoreTurnsUpdateChecksOnReloadsTheChannelAndRereadsTheGuideSwitches) {
  defaults->set(kSuppressKey, true);
  SettingsStore::setUpdateChannel(SoftwareUpdateChannel::beta, *defaults);
  // The channel was written straight to the store, so the surface has to reload before it reads
  // beta.
  updates->reloadChannelFromDefaults();
  ASSERT_EQ(updates->selectedChannel.get(), SoftwareUpdateChannel::beta);
  auto model = makeModel();
  model.setAlwaysShowFeatureGuide(true);
  // Drops what the setup recorded, so that the calls and counts below belong to the restore alone.
  calls.clear();
  posted.posted.clear();

  model.requestRestoreDefaults();
  ASSERT_TRUE(model.showsRestoreDefaultsSheet());
  model.restoreDefaults();
  EXPECT_FALSE(model.showsRestoreDefaultsSheet());
  EXPECT_EQ(calls, (std::vector<std::string>{"automatic on", "channel changed"}));
  EXPECT_TRUE(updates->automaticallyChecksForUpdates.get());
  EXPECT_EQ(updates->selectedChannel.get(), SoftwareUpdateChannel::production);
  EXPECT_FALSE(model.alwaysShowFeatureGuide());
  EXPECT_FALSE(model.canForgetNeverForPrompts());
  EXPECT_EQ(defaults->boolValue(kHideKey), true) << "the switch went off as if the user turned it off";
  EXPECT_EQ(posted.posted.size(), 3u) << "the restore's two notifications, then the switch's own";
}

TEST_F(AdvancedTabModelTest, ClearQuitsOnlyAfterSuccessAndAFailureKeepsTheSheetWithItsError) {
  auto model = makeModel();
  model.requestClearSavedData();
  model.clearSavedData();
  model.clearSavedData();
  EXPECT_EQ(clearsStarted, 1) << "one clear at a time";
  EXPECT_TRUE(model.isClearingSavedData());
  // The exchange empties the slot before the answer runs, so the same answer cannot be given twice
  // and a retry can store its own.
  std::exchange(pendingClear, nullptr)(std::unexpected(FileError::fromErrno(EACCES, "remove", "/data/Quorrel")));
  EXPECT_FALSE(model.isClearingSavedData());
  EXPECT_TRUE(model.showsClearSavedDataSheet());
  EXPECT_EQ(model.clearErrorMessage(), "Quorrel couldn\u2019t clear all saved data. Your files are unchanged.");
  // A quit would only be queued, so without this drain the empty list would prove nothing about
  // the failed clear.
  queue.drain();
  EXPECT_TRUE(calls.empty());

  model.clearSavedData();
  EXPECT_FALSE(model.clearErrorMessage()) << "a retry clears the old error";
  // The empty braces make an expected that holds success, as its value type is void.
  std::exchange(pendingClear, nullptr)({});
  EXPECT_FALSE(model.showsClearSavedDataSheet());
  EXPECT_TRUE(calls.empty()) << "the quit is queued, never run inside the answer";
  queue.drain();
  EXPECT_EQ(calls, std::vector<std::string>{"quit"});
}

TEST_F(AdvancedTabModelTest, AClearAnsweredAfterTheModelIsGoneDoesNothing) {
  {
    // The inner scope destroys the model while its clear is still pending. The fixture's copy of
    // the answer outlives it, so calling it must neither reach the dead model nor queue a quit.
    auto model = makeModel();
    model.requestClearSavedData();
    model.clearSavedData();
  }
  std::exchange(pendingClear, nullptr)({});
  queue.drain();
  EXPECT_TRUE(calls.empty());
}

TEST_F(AdvancedTabModelTest, CancelChangesNothingAndSubPagesHaveNoSheets) {
  auto model = makeModel();
  model.requestClearSavedData();
  model.dismissSheet();
  EXPECT_FALSE(model.showsClearSavedDataSheet());
  model.open(AdvancedSettingsDestination::scanDiagnostics);
  // A sub page is open at this point, so the request brings up no sheet.
  model.requestRestoreDefaults();
  EXPECT_FALSE(model.showsRestoreDefaultsSheet());
  model.back();
  EXPECT_FALSE(model.destination());
  EXPECT_EQ(rawValue(AdvancedSettingsDestination::privacyDiagnostics), "Privacy & Diagnostics");
  EXPECT_TRUE(calls.empty());
}

TEST_F(AdvancedTabModelTest, TheDebugSwitchesStartFromTheStoreAndWriteOnlyChanges) {
  // Stored while the diagnostics switch is off, to show that the page reads this value as it is
  // instead of hiding it behind the group's state.
  SettingsStore::setShowVisualizationRedrawTiming(true, *defaults);
  posted.posted.clear();
  DebugTabModel page(defaults);
  EXPECT_FALSE(page.debugDiagnosticsEnabled());
  EXPECT_FALSE(page.viewerDiagnosticsEnabled());
  EXPECT_TRUE(page.showVisualizationRedrawTiming()) << "kept while its group is disabled";
  EXPECT_TRUE(posted.posted.empty());

  page.setDebugDiagnosticsEnabled(true);
  // Repeats the current value, so it posts nothing and the count below stays at one.
  page.setDebugDiagnosticsEnabled(true);
  // This was false above and was not set by itself: it follows the main diagnostics switch.
  EXPECT_TRUE(page.viewerDiagnosticsEnabled());
  EXPECT_EQ(posted.posted.size(), 1u);
  page.setDebugDiagnosticsEnabled(false);
  // Turning the group off leaves the timing choice in the store, ready for when the group comes
  // back on.
  EXPECT_TRUE(SettingsStore::showVisualizationRedrawTiming(*defaults));
}

}  // namespace
}  // namespace quorrel
