/*
 * Checks the main menu as plain data, before any toolkit turns it into widgets. Each test fills a
 * MainMenuInputs, builds the sections from it, and looks either at the printed form of the whole
 * menu or at single items found by title. The inputs are the sole thing varied, so a change in the
 * result shows which state an item depends on. An item that cannot be used may be disabled, hidden
 * or left out, and the tests keep these apart.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quorrel/app/MainMenuModel.h"

namespace quorrel {
namespace {

// Builds a visible update state whose summary contains the phase name. As the update item shows
// this summary as its tooltip, a test can tell from the text which status reached the menu.
SoftwareUpdateSnapshot updatesIn(SoftwareUpdatePhase phase, bool canCheckNow) {
  SoftwareUpdateStatusSnapshot status;
  status.phase = phase;
  status.canCheckNow = canCheckNow;
  status.summary = "summary of " + std::string(rawValue(phase));
  return {SoftwareUpdateVisibility::visible, status};
}

// Returns the first item with this exact title, or null if there is none. The pointer leads into
// the given menu, so the menu must outlive it and must not be changed meanwhile.
const MainMenuItem* findItem(const std::vector<MainMenuSection>& menu, std::string_view title) {
  for (const auto& section : menu) {
    for (const auto& item : section.items) {
      if (item.title == title) {
        return &item;
      }
    }
  }
  return nullptr;
}

TEST(MainMenuModel, EveryMenuInOrderWithItsKeysAndTargets) {
  // Flags not set here keep their defaults, which is why the items that need a settings or
  // timeline window are printed as disabled.
  MainMenuInputs inputs;
  inputs.updates = updatesIn(SoftwareUpdatePhase::idle, true);
  inputs.hasMenuBarController = true;
  // One line per item: menu, position, title, key, target, state and tooltip, with tabs between
  // them. Positions start at 1 in each menu and separators take one too, but print nothing except
  // a dash. Adding, moving or removing an item therefore renumbers the lines after it in that
  // menu. A hidden item, such as Heatmap, still has its line and keeps its key.
  const std::string expected =
      "Quorrel\t1\tAbout Quorrel\tnone\tdelegate\tdisabled\t\n"
      "Quorrel\t2\t-\n"
      "Quorrel\t3\tSettings\u2026\tCtrl+,\tdelegate\tdisabled\t\n"
      "Quorrel\t4\tCheck for Updates\u2026\tnone\tdelegate\tenabled\tsummary of idle\n"
      "Quorrel\t5\tFeature Guide\u2026\tnone\tdelegate\tenabled\t\n"
      "Quorrel\t6\t-\n"
      "Quorrel\t7\tHide Quorrel\tCtrl+H\tapplication\tenabled\t\n"
      "Quorrel\t8\t-\n"
      "Quorrel\t9\tQuit Quorrel\tCtrl+Q\tapplication\tenabled\t\n"
      "File\t1\tScan Location\u2026\tCtrl+O\tdelegate\tenabled\t\n"
      "File\t2\tOpen Saved Scan\u2026\tCtrl+Shift+O\tdelegate\tenabled\t\n"
      "File\t3\tSave Completed Scan\u2026\tCtrl+S\tactive window\tenabled\t\n"
      "File\t4\t-\n"
      "File\t5\tRe-scan Now\tCtrl+R\tactive window\tenabled\t\n"
      "File\t6\tAbort Scan\tCtrl+.\tactive window\tenabled\t\n"
      "File\t7\t-\n"
      "File\t8\tClose Window\tCtrl+W\tactive window\tenabled\t\n"
      "Edit\t1\tUndo\tCtrl+Z\tactive window\tenabled\t\n"
      "Edit\t2\tRedo\tCtrl+Shift+Z\tactive window\tenabled\t\n"
      "Edit\t3\t-\n"
      "Edit\t4\tCut\tCtrl+X\tactive window\tenabled\t\n"
      "Edit\t5\tCopy\tCtrl+C\tactive window\tenabled\t\n"
      "Edit\t6\tPaste\tCtrl+V\tactive window\tenabled\t\n"
      "Edit\t7\t-\n"
      "Edit\t8\tSelect All\tCtrl+A\tactive window\tenabled\t\n"
      "Navigate\t1\tBack\tCtrl+[\tactive window\tenabled\t\n"
      "Navigate\t2\tForward\tCtrl+]\tactive window\tenabled\t\n"
      "Navigate\t3\t-\n"
      "Navigate\t4\tParent Folder\tCtrl+Up\tactive window\tenabled\t\n"
      "Navigate\t5\tScan Root\tCtrl+Shift+Up\tactive window\tenabled\t\n"
      "View\t1\tTreemap\tCtrl+1\tactive window\tenabled\t\n"
      "View\t2\tSunburst\tCtrl+2\tactive window\tenabled\t\n"
      "View\t3\tLargest Files\tCtrl+3\tactive window\tenabled\t\n"
      "View\t4\tColumns\tCtrl+4\tactive window\tenabled\t\n"
      "View\t5\tHeatmap\tCtrl+5\tactive window\thidden\t\n"
      "View\t6\tGrowth\tCtrl+6\tactive window\tenabled\t\n"
      "View\t7\t-\n"
      "View\t8\tSearch and Filter\u2026\tCtrl+F\tactive window\tenabled\t\n"
      "View\t9\tFile Kinds\tCtrl+Alt+K\tactive window\tenabled\t\n"
      "View\t10\t-\n"
      "View\t11\tFocus Visualization\tCtrl+Alt+V\tactive window\tenabled\t\n"
      "View\t12\tFocus File List\tCtrl+Alt+L\tactive window\tenabled\t\n"
      "Item\t1\tQuick Preview\tSpace\tactive window\tenabled\t\n"
      "Item\t2\tReveal in File Manager\tCtrl+Alt+R\tactive window\tenabled\t\n"
      "Item\t3\tShow Inspector\tCtrl+I\tactive window\tenabled\t\n"
      "Window\t1\tMinimize\tCtrl+M\tactive window\tenabled\t\n"
      "Window\t2\tZoom\tnone\tactive window\tenabled\t\n"
      "Window\t3\t-\n"
      "Window\t4\tMemory Timeline\tnone\tdelegate\tdisabled\t\n"
      "Window\t5\tChanges\tCtrl+Shift+C\tactive window\tenabled\t\n"
      "Window\t6\tStorage Accounting\tCtrl+Shift+D\tactive window\tenabled\t\n"
      "Window\t7\tAge & Size Analysis\tCtrl+Shift+Y\tactive window\tenabled\t\n"
      "Window\t8\tVerified Duplicates\tCtrl+Shift+U\tactive window\tenabled\t\n"
      "Window\t9\t-\n"
      "Window\t10\tBring All to Front\tnone\tactive window\tenabled\t\n"
      "Help\t1\tQuorrel Help\tCtrl+?\tdelegate\tenabled\t\n"
      "Help\t2\tRead-Only Mode Help\tnone\tdelegate\tenabled\t\n"
      "Help\t3\tKeyboard Shortcuts\tnone\tdelegate\tenabled\t\n"
      "Help\t4\tPrivacy & Analytics\tnone\tdelegate\tenabled\t\n"
      "Help\t5\t-\n"
      "Help\t6\tPrivacy Policy\tnone\tdelegate\tenabled\t\n"
      "Help\t7\tQuorrel Support Page\tnone\tdelegate\tenabled\t\n"
      "Help\t8\tSend Feedback\u2026\tnone\tdelegate\tenabled\t"
      "Write a message and review it in your email app before sending\n";
  EXPECT_EQ(printedMainMenu(mainMenuModel(inputs)), expected);
}

TEST(MainMenuModel, RecoveryNoteStandsBetweenTheUpdateItemAndTheGuide) {
  MainMenuInputs inputs;
  inputs.isRecoverySession = true;
  const auto menu = mainMenuModel(inputs);
  const auto& items = menu.front().items;
  // Guards the fixed indexes below, the highest of which is 5.
  ASSERT_GE(items.size(), 6U);
  EXPECT_EQ(items[3].title, "Check for Updates\u2026");
  // In a normal session the guide follows the update item directly; the note takes index 4 and
  // pushes the guide to index 5.
  EXPECT_EQ(items[4].title, "Recovery Mode \u2014 Preferences Ignored");
  EXPECT_EQ(items[4].kind, MainMenuItem::Kind::note);
  // The note is there to be read, so it must not be clickable.
  EXPECT_FALSE(items[4].enabled);
  EXPECT_EQ(items[5].title, "Feature Guide\u2026");
  // The counterpart: with default inputs the note is absent, not just disabled.
  EXPECT_EQ(findItem(mainMenuModel({}), "Recovery Mode \u2014 Preferences Ignored"), nullptr);
}

TEST(MainMenuModel, UpdateItemFollowsTheSurfaceInEveryPhase) {
  struct Case {
    const char* name;
    // The states passed in are the whole difference between rows. When an item is expected to be
    // missing, the enabled and toolTip values of its row are not looked at.
    SoftwareUpdateSnapshot updates;
    bool hasMenuBarController;
    bool present;
    bool enabled;
    std::string toolTip;
  };
  // The item is enabled only when three things agree: the status menu's controller exists, the
  // status says a check can be made, and the phase is not unavailable. The idle row meets them
  // all, and the row above it fails on the controller alone. Without a status the item stays,
  // disabled, with a general tooltip.
  const std::vector<Case> cases{
      {"the store build omits it", {SoftwareUpdateVisibility::omitted, std::nullopt}, true, false, false, ""},
      {"no status", {}, true, true, false, "Check the Direct update feed for a newer Quorrel version"},
      {"before the status menu exists", updatesIn(SoftwareUpdatePhase::idle, true), false, true, false,
       "summary of idle"},
      {"idle", updatesIn(SoftwareUpdatePhase::idle, true), true, true, true, "summary of idle"},
      {"checking", updatesIn(SoftwareUpdatePhase::checking, false), true, true, false, "summary of checking"},
      {"staged", updatesIn(SoftwareUpdatePhase::staged, false), true, true, false, "summary of staged"},
      // No updater runs here: a configured build may say it could check, yet nothing would.
      {"unavailable", updatesIn(SoftwareUpdatePhase::unavailable, true), true, true, false,
       "summary of unavailable"},
  };
  for (const auto& entry : cases) {
    MainMenuInputs inputs;
    inputs.updates = entry.updates;
    inputs.hasMenuBarController = entry.hasMenuBarController;
    // Kept in a variable because the item found below points into it; searching a temporary would
    // leave the pointer dangling.
    const auto menu = mainMenuModel(inputs);
    const MainMenuItem* item = findItem(menu, "Check for Updates\u2026");
    // Compares presence in both directions, so an item that shows up where it should be omitted
    // fails as well.
    ASSERT_EQ(item != nullptr, entry.present) << entry.name;
    if (item != nullptr) {
      EXPECT_EQ(item->enabled, entry.enabled) << entry.name;
      EXPECT_EQ(item->toolTip, entry.toolTip) << entry.name;
    }
  }
}

TEST(MainMenuModel, WindowsOfLaterSubsystemsEnableTheirItems) {
  MainMenuInputs inputs;
  // Both flags are set together, so this shows that the three titles become enabled, not which
  // flag enables which. With neither flag set they are disabled in the full listing above.
  inputs.hasSettingsWindow = true;
  inputs.hasMemoryTimelineWindow = true;
  const auto menu = mainMenuModel(inputs);
  for (const char* title : {"About Quorrel", "Settings\u2026", "Memory Timeline"}) {
    // Ends the test on a missing title, before the next line would dereference null.
    ASSERT_NE(findItem(menu, title), nullptr) << title;
    EXPECT_TRUE(findItem(menu, title)->enabled) << title;
  }
}

}  // namespace
}  // namespace quorrel
