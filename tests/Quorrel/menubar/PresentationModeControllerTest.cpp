/*
 * Checks that the controller brings the tray item and the icon in line with the stored settings,
 * once when it is made and again after each change. The surfaces are replaced by callbacks that
 * log to a list, so both the calls and their order can be compared. Changes wait on the main queue
 * until the test drains it.
 */
#include "Quorrel/menubar/PresentationModeController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/preferences/SettingsTestSupport.h"
#include "platform/dispatch/MainQueue.h"

namespace quorrel {
namespace {

class PresentationModeControllerTest : public testing::PreferenceSessionTest {
 protected:
  void SetUp() override { PreferenceSession::configureAtLaunch(false, standard); }

  // The callbacks write into the fixture, which outlives the controllers made inside the test
  // bodies.
  PresentationModeSurfaces recordingSurfaces() {
    return {[this](bool visible) { events.push_back(visible ? "tray shown" : "tray hidden"); },
            [this] { events.push_back("icon"); }};
  }

  MainQueue mainQueue;
  std::vector<std::string> events;
};

TEST_F(PresentationModeControllerTest, AppliesTheSettingsAtOnceAndAfterEachChangeOnTheMainQueue) {
  PresentationModeController controller(recordingSurfaces(), mainQueue, false);
  EXPECT_EQ(events, (std::vector<std::string>{"tray shown", "icon"}));

  events.clear();
  SettingsStore::setPresentationMode(PresentationMode::dockOnly, *standard);
  EXPECT_TRUE(events.empty()) << "only the main queue applies a change";
  mainQueue.drain();
  EXPECT_EQ(events, (std::vector<std::string>{"tray hidden", "icon"}));

  events.clear();
  SettingsStore::setDockIconBackground(DockIconBackground::plum, *standard);
  mainQueue.drain();
  // A new background redraws the icon alone; the tray item is not touched again.
  EXPECT_EQ(events, (std::vector<std::string>{"icon"}));
}

TEST_F(PresentationModeControllerTest, ShowsTheStatusItemUnlessTaskbarOnlyAndReadsUnknownModesAsBoth) {
  struct Case {
    const char* stored;
    const char* expected;
  };
  // Matching is exact: "MenuBarOnly" differs only in case, yet it is as unknown as "taskbar".
  for (const Case& mode : {Case{"dockAndMenuBar", "tray shown"}, Case{"menuBarOnly", "tray shown"},
                           Case{"dockOnly", "tray hidden"}, Case{"MenuBarOnly", "tray shown"},
                           Case{"taskbar", "tray shown"}}) {
    // The raw string is stored directly, since the typed setter takes only known modes.
    standard->set(settings::presentationMode.key, std::string(mode.stored));
    events.clear();
    PresentationModeController controller(recordingSurfaces(), mainQueue, true);
    EXPECT_EQ(events, (std::vector<std::string>{mode.expected})) << mode.stored << ": no icon under the harness";
  }
}

}  // namespace
}  // namespace quorrel
