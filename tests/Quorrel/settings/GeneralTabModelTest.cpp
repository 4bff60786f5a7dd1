/*
 * Checks the general tab's model, which takes its values from the store when made, writes new
 * choices back and follows outside changes while it is open. Two callbacks, one to apply the
 * window mode and one to refresh open viewers, record their calls in a list. The tests use that
 * list and the posted notifications to pin down the order of effects and to show that the model's
 * own writes do not set it off again.
 */
#include "Quorrel/settings/GeneralTabModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/preferences/SettingsTestSupport.h"

namespace quorrel {
namespace {

namespace notify = settings_notifications;

class GeneralTabModelTest : public testing::SettingsDefaultsTest {
 protected:
  GeneralTabModel makeModel() {
    return GeneralTabModel(defaults, {.applyViewerWindowMode = [this] { calls.push_back("apply"); },
                                      .refreshOpenViewers = [this] { calls.push_back("refresh"); }});
  }

  std::vector<std::string> calls;
  testing::PostedNotifications posted{
      {notify::presentationModeChanged, notify::dockIconBackgroundChanged, notify::viewerWindowModeChanged}};
};

TEST_F(GeneralTabModelTest, StartsFromTheStoreWithUnknownTextsAsDefaults) {
  const auto fresh = makeModel();
  EXPECT_EQ(fresh.presentationMode(), PresentationMode::dockAndMenuBar);
  EXPECT_EQ(fresh.dockIconBackground(), DockIconBackground::midnight);
  EXPECT_FALSE(fresh.separateViewerWindowPerVolume());
  EXPECT_TRUE(fresh.dockIconBackgroundCaption().starts_with("Midnight blue (original). Applies while"));
  EXPECT_EQ(fresh.viewerWindowModeCaption(), "Selecting a volume switches the one viewer window to that volume.");

  // Differs from the known text dockOnly in its first letter, so it is read as unknown and gives
  // the default mode.
  defaults->set("presentationMode", std::string("DockOnly"));
  defaults->set("quorrel.appearance.dockIconBackground", std::string("white"));
  const auto stored = makeModel();
  EXPECT_EQ(stored.presentationMode(), PresentationMode::dockAndMenuBar) << "letter case matters";
  EXPECT_TRUE(stored.dockIconBackgroundCaption().starts_with("White. Applies"));
  EXPECT_TRUE(posted.posted.empty()) << "showing the tab writes nothing";
}

TEST_F(GeneralTabModelTest, TheChosenSwatchWritesNothingAndANewOneWritesOnce) {
  auto model = makeModel();
  model.chooseDockIconBackground(DockIconBackground::midnight);
  EXPECT_TRUE(posted.posted.empty());
  // Picking the default that is already shown leaves the key absent, so the store still holds no
  // explicit choice.
  EXPECT_FALSE(defaults->stringValue(settings::dockIconBackground.key));
  model.chooseDockIconBackground(DockIconBackground::plum);
  EXPECT_EQ(defaults->stringValue(settings::dockIconBackground.key), "plum");
  EXPECT_EQ(posted.posted.size(), 1u);
}

TEST_F(GeneralTabModelTest, TheWindowModeIsSavedThenAppliedThenListed) {
  auto model = makeModel();
  // The observer writes to the same list as the callbacks, which places the store's notification
  // before the apply and the refresh.
  const auto token = NotificationCenter::defaultCenter().addObserver(
      std::string(notify::viewerWindowModeChanged), [this](const Notification&) { calls.push_back("posted"); });
  model.setSeparateViewerWindowPerVolume(true);
  // The model also hears the notification of its own write. If it took that for an outside change,
  // a second apply and refresh would show up here.
  EXPECT_EQ(calls, (std::vector<std::string>{"posted", "apply", "refresh"})) << "its own echo changes nothing";
  EXPECT_EQ(model.viewerWindowModeCaption(), "Selecting a volume brings that volume\u2019s window forward.");
}

TEST_F(GeneralTabModelTest, RestoringDefaultsWhileOpenWritesBackWhatDiffered) {
  // All three values are moved away from their defaults first, so that the restore changes each of
  // them.
  SettingsStore::setPresentationMode(PresentationMode::menuBarOnly, *defaults);
  SettingsStore::setSeparateWindowPerVolume(true, *defaults);
  SettingsStore::setDockIconBackground(DockIconBackground::white, *defaults);
  auto model = makeModel();
  posted.posted.clear();
  calls.clear();

  SettingsStore::restoreDefaults(*defaults);

  EXPECT_EQ(model.presentationMode(), PresentationMode::dockAndMenuBar);
  EXPECT_EQ(model.dockIconBackground(), DockIconBackground::midnight);
  EXPECT_FALSE(model.separateViewerWindowPerVolume());
  // After the restore the open model stores this default explicitly, and the window mode likewise,
  // while the dock background key stays absent.
  EXPECT_EQ(defaults->stringValue("presentationMode"), "dockAndMenuBar");
  EXPECT_EQ(defaults->boolValue(settings::separateWindowPerVolume.key), false);
  EXPECT_FALSE(defaults->stringValue(settings::dockIconBackground.key)) << "midnight needs no write";
  // Only the window mode has callbacks, and they run once although the restore and the write-back
  // both touch the setting.
  EXPECT_EQ(calls, (std::vector<std::string>{"apply", "refresh"}));
}

TEST_F(GeneralTabModelTest, AnOutsideChangeOfPresentationIsWrittenBackOnce) {
  auto model = makeModel();
  SettingsStore::setPresentationMode(PresentationMode::dockOnly, *defaults);
  EXPECT_EQ(model.presentationMode(), PresentationMode::dockOnly);
  // The outside write posts once and the model's write-back posts again. The model must not answer
  // that second one, or the two would go on without end.
  EXPECT_EQ(posted.posted.size(), 2u) << "the outside write and one write-back, even though the value is unchanged";
}

}  // namespace
}  // namespace quorrel
