/*
 * Drives the unreadable items window through its widgets: selecting in the table, pressing the
 * buttons and switching the toggle. The fixture supplies the actions and settings, records what
 * the actions receive and lets each test read it back. A window is created with one snapshot,
 * shown with a snapshot, and from then on accepts newer ones through follow(). The table, the view
 * model's selection and the stored preference have to stay in step throughout.
 */
#include "Quorrel/coverageviews/ui/UnreadableItemsWindow.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

#include <set>

#include "Quorrel/preferences/SettingsStore.h"
#include "tests/Quorrel/OffscreenApplication.h"

namespace quorrel {
namespace {

class UnreadableItemsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { ensureOffscreenApplication(); }

  // Pass 0 or 1: the argument is the expected count, but at most the third row is flagged, so a
  // larger value would not match the rows. The rows are unsorted and span two folders, which makes
  // sorting and grouping visible in the results.
  static UnreadableItemsSnapshot threeRows(std::int64_t expected) {
    UnreadableItemsSnapshot snapshot;
    snapshot.reportIsAvailable = true;
    snapshot.rows = {{"/data/b/two", "Permission denied", false},
                     {"/data/a/one", "Permission denied", false},
                     {"/data/b/three", "Permission denied", expected > 0}};
    snapshot.observedCount = 3;
    snapshot.expectedSystemRestrictionCount = expected;
    return snapshot;
  }

  // The actions capture the fixture, so the window must not outlive it. Reveal splits its paths by
  // folder and appends each group, while rescan replaces the previous list.
  std::unique_ptr<UnreadableItemsWindow> make(const UnreadableItemsSnapshot& snapshot) {
    return std::make_unique<UnreadableItemsWindow>(
        snapshot, "/data",
        UnreadableItemsViewActions{
            .reveal =
                [this](const std::vector<std::string>& paths) {
                  for (const auto& group : UnreadableItemsWindowViewModel::revealGroups(paths)) {
                    revealed.push_back(group);
                  }
                },
            .rescan = [this](const std::vector<std::string>& paths) { rescanned = paths; }},
        settings);
  }

  // Shared between the window and the test, so that a test can preset the preference and read back
  // what the toggle wrote.
  std::shared_ptr<UserDefaults> settings = UserDefaults::open("unreadable-items-window-test", {});
  std::vector<std::vector<std::string>> revealed;
  std::vector<std::string> rescanned;
};

TEST_F(UnreadableItemsWindowTest, ButtonsWaitForASelectionAndRevealOncePerFolder) {
  SettingsStore::setIncludeExpectedSystemUnreadablePaths(true, *settings);
  const auto window = make(threeRows(0));
  window->show(threeRows(0));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Unreadable Items \u2014 /data"));
  EXPECT_EQ(window->minimumSize(), QSize(700, 430));
  EXPECT_FALSE(window->toggle()->isVisibleTo(window.get())) << "no expected restrictions: no toggle";
  for (QPushButton* button : {window->revealButton(), window->rescanButton()}) {
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(button->toolTip().endsWith(QStringLiteral("select one or more unreadable items first")));
  }
  window->table()->selectAll();
  EXPECT_TRUE(window->revealButton()->isEnabled());
  window->revealButton()->click();
  window->rescanButton()->click();
  // Paths reach the actions sorted, not in row order: one, three, two instead of two, one, three.
  // Reveal then yields one group for /data/a and one for /data/b.
  EXPECT_EQ(revealed, (std::vector<std::vector<std::string>>{{"/data/a/one"}, {"/data/b/three", "/data/b/two"}}));
  EXPECT_EQ(rescanned, (std::vector<std::string>{"/data/a/one", "/data/b/three", "/data/b/two"}));

  // Narrowing a column stops at its minimum: 170 for Name, 260 for Location, 160 for Reason.
  for (int column : {0, 1, 2}) {
    window->table()->setColumnWidth(column, 40);
  }
  EXPECT_EQ(window->table()->columnWidth(0), 170);
  EXPECT_EQ(window->table()->columnWidth(1), 260);
  // Only the lower bound is checked here, so Reason may end up wider than its minimum.
  EXPECT_GE(window->table()->columnWidth(2), 160);
}

TEST_F(UnreadableItemsWindowTest, HidingProtectedRowsDeselectsThem) {
  // Set before the window is created, so that it starts with the protected row visible and
  // selectAll() includes it.
  SettingsStore::setIncludeExpectedSystemUnreadablePaths(true, *settings);
  const auto window = make(threeRows(1));
  window->show(threeRows(1));
  EXPECT_TRUE(window->toggle()->isVisibleTo(window.get()));
  window->table()->selectAll();
  // Unchecking has three effects, checked in turn: the preference is stored, the table goes from 3
  // rows to 2, and /data/b/three leaves the selection.
  window->toggle()->setChecked(false);
  EXPECT_FALSE(SettingsStore::includeExpectedSystemUnreadablePaths(*settings));
  EXPECT_EQ(window->table()->model()->rowCount(), 2);
  EXPECT_EQ(window->viewModel().selection(), (std::set<std::string>{"/data/a/one", "/data/b/two"}));
}

TEST_F(UnreadableItemsWindowTest, AnOpenWindowFollowsARescanThatReadSomeItems) {
  const auto window = make(threeRows(0));
  UnreadableItemsSnapshot afterRescan = threeRows(0);
  // Removes /data/b/two, as if the rescan could read it. The observed count is lowered by hand
  // because nothing derives it from the rows.
  afterRescan.rows.erase(afterRescan.rows.begin());
  afterRescan.observedCount = 2;

  // Before the first show() an update is ignored, so the model keeps the snapshot it was created
  // with.
  window->follow(afterRescan);
  EXPECT_EQ(window->viewModel().snapshot(), threeRows(0)) << "a window never shown waits for its show()";
  window->show(threeRows(0));
  window->table()->selectAll();
  // The same update now takes effect. Paths that still have a row stay selected, so the user does
  // not lose the whole selection.
  window->follow(afterRescan);
  EXPECT_EQ(window->table()->model()->rowCount(), 2);
  EXPECT_EQ(window->viewModel().selection(), (std::set<std::string>{"/data/a/one", "/data/b/three"}))
      << "the item read again leaves the selection";
}

}  // namespace
}  // namespace quorrel
