/*
 * Drives a real PresentationModeController against surfaces that write down what they are told, to
 * pin which surface calls a mode change causes and in what order. A test stores a setting and
 * drains the main queue, then compares the recorded words with an exact list, so a missing, extra
 * or misplaced call fails. Building the controller already applies the stored mode, which is why
 * settings are stored first.
 */
#include "Quorrel/tray/PresentationModeController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/preferences/SettingsTestSupport.h"
#include "platform/dispatch/MainQueue.h"

namespace quorrel {
namespace {

using Events = std::vector<std::string>;

class PresentationModeControllerTest : public testing::PreferenceSessionTest {
 protected:
  void SetUp() override { PreferenceSession::configureAtLaunch(false, standard); }

  // Each callback appends one word to `events` at the moment it is called, so list equality checks
  // both count and order. `isTrayAvailable` reads the member on each call, so a test can flip the
  // tray while the controller lives.
  PresentationModeSurfaces recordingSurfaces() {
    return {
        .setStatusItemVisible = [this](bool visible) { events.push_back(visible ? "tray shown" : "tray hidden"); },
        .refreshAppIcon = [this] { events.push_back("icon"); },
        .setActivationPolicy =
            [this](ActivationPolicy policy) {
              events.push_back(policy == ActivationPolicy::regular ? "regular" : "accessory");
            },
        .activateApplication = [this] { events.push_back("activate"); },
        .isTrayAvailable = [this] { return trayAvailable; },
    };
  }

  // Stores `mode` as the settings window does and lets the main queue apply it.
  Events change(PresentationMode mode) {
    // Drops what construction or an earlier change recorded, so the result holds this change
    // alone.
    events.clear();
    SettingsStore::setPresentationMode(mode, *standard);
    mainQueue.drain();
    return events;
  }

  MainQueue mainQueue;
  bool trayAvailable = true;
  Events events;
};

TEST_F(PresentationModeControllerTest, UnknownOrAbsentModesShowTheItemAsARegularApp) {
  // The empty string stores nothing, so the first pass runs with the key absent. "MenuBarOnly"
  // must also count as unknown: taken as the tray-only mode it would give "accessory", not
  // "regular".
  for (const char* stored : {"", "dock", "MenuBarOnly"}) {
    if (*stored) {
      standard->set(settings::presentationMode.key, std::string(stored));
    }
    events.clear();
    PresentationModeController controller(recordingSurfaces(), mainQueue, false);
    EXPECT_EQ(events, (Events{"tray shown", "icon", "regular"})) << stored << ": the first application never activates";
  }
}

TEST_F(PresentationModeControllerTest, ModeChangesTouchThePolicyOnlyWhenItChanges) {
  SettingsStore::setPresentationMode(PresentationMode::dockAndMenuBar, *standard);
  PresentationModeController controller(recordingSurfaces(), mainQueue, false);
  // Both modes use the regular policy, so leaving the tray item out is the whole change.
  EXPECT_EQ(change(PresentationMode::dockOnly), Events{"tray hidden"});
  EXPECT_EQ(change(PresentationMode::menuBarOnly), (Events{"tray shown", "accessory"})) << "no activation";
  EXPECT_EQ(change(PresentationMode::dockOnly), (Events{"tray hidden", "icon", "regular", "activate"}))
      << "the icon before the policy, then the app comes forward";

  events.clear();
  NotificationCenter::defaultCenter().post(std::string(settings_notifications::presentationModeChanged));
  mainQueue.drain();
  EXPECT_EQ(events, Events{"tray hidden"}) << "a repost re-applies the visibility only";

  events.clear();
  SettingsStore::setDockIconBackground(DockIconBackground::plum, *standard);
  mainQueue.drain();
  EXPECT_EQ(events, Events{"icon"});
}

TEST_F(PresentationModeControllerTest, UnderTheHarnessOnlyTheStatusItemFollows) {
  SettingsStore::setPresentationMode(PresentationMode::menuBarOnly, *standard);
  PresentationModeController controller(recordingSurfaces(), mainQueue, true);
  EXPECT_EQ(events, Events{"tray shown"});
  EXPECT_EQ(change(PresentationMode::dockOnly), Events{"tray hidden"});
  // The stored mode was menuBarOnly at construction, which would otherwise have made the policy
  // accessory; here it stays regular throughout.
  EXPECT_EQ(controller.lastAppliedPolicy(), ActivationPolicy::regular);
  SettingsStore::setDockIconBackground(DockIconBackground::plum, *standard);
  events.clear();
  mainQueue.drain();
  EXPECT_TRUE(events.empty());
}

TEST_F(PresentationModeControllerTest, WithoutATrayTheTrayOnlyModeKeepsTheAppRegularWithNoItem) {
  trayAvailable = false;
  SettingsStore::setPresentationMode(PresentationMode::menuBarOnly, *standard);
  PresentationModeController controller(recordingSurfaces(), mainQueue, false);
  EXPECT_EQ(events, (Events{"tray hidden", "icon", "regular"}));
  // The app is already regular, so neither icon nor policy is touched, and the item stays hidden
  // although this mode asks for it.
  EXPECT_EQ(change(PresentationMode::dockAndMenuBar), Events{"tray hidden"});

  trayAvailable = true;  // a tray host started later: the next application shows the item
  EXPECT_EQ(change(PresentationMode::menuBarOnly), (Events{"tray shown", "accessory"}));
  trayAvailable = false;  // and went away again: the app comes back as a regular one
  // The same mode is stored twice in a row, yet it is applied again and tray availability is asked
  // anew.
  EXPECT_EQ(change(PresentationMode::menuBarOnly), (Events{"tray hidden", "icon", "regular", "activate"}));
}

}  // namespace
}  // namespace quorrel
