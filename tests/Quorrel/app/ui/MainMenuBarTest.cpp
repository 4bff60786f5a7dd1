#include "Quorrel/app/ui/MainMenuBar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

#include <map>
#include <vector>

#include "tests/Quorrel/OffscreenApplication.h"

namespace quorrel {
namespace {

// Compares the raw text, ampersands included, and returns the first match or nullptr. The search
// stays inside the named menu, which is why two actions both titled "own" can be told apart by
// asking File and Item.
QAction* menuItem(QMenuBar& bar, const QString& menuTitle, const QString& itemTitle) {
  for (QAction* entry : bar.actions()) {
    if (entry->menu() != nullptr && entry->text() == menuTitle) {
      for (QAction* item : entry->menu()->actions()) {
        if (item->text() == itemTitle) {
          return item;
        }
      }
    }
  }
  return nullptr;
}

// A base class, because bases are constructed before members: the QWidget member of MenuBarFixture
// needs the application to exist already, and the fixture's constructor body would run too late.
struct OffscreenFirst {
  OffscreenFirst() { ensureOffscreenApplication(); }
};

struct MenuBarFixture : OffscreenFirst {
  MenuBarFixture() {
    // These actions must exist before the bar is built, since viewerAction hands them out from
    // this map. The window is their parent and deletes them.
    for (const auto command : {ViewerCommand::rescanNow, ViewerCommand::quickLook}) {
      ownActions[command] = new QAction(QStringLiteral("own"), &window);
    }
    bar = makeMainMenuBar(window, {.inputs = {},
                                   .perform = [this](AppMenuCommand command) { performed.push_back(command); },
                                   .viewerAction =
                                       [this](ViewerCommand command) {
                                         const auto found = ownActions.find(command);
                                         return found == ownActions.end() ? nullptr : found->second;
                                       },
                                   .refreshViewerActions = [this] { ++refreshes; }});
  }

  QWidget window;
  std::map<ViewerCommand, QAction*> ownActions;
  std::vector<AppMenuCommand> performed;
  int refreshes = 0;
  QMenuBar* bar = nullptr;
};

TEST(MainMenuBar, ViewerItemsAreTheWindowsOwnActionsAndOthersStandInDisabled) {
  MenuBarFixture fixture;
  EXPECT_EQ(menuItem(*fixture.bar, "File", "own"), fixture.ownActions[ViewerCommand::rescanNow]);
  EXPECT_EQ(menuItem(*fixture.bar, "Item", "own"), fixture.ownActions[ViewerCommand::quickLook]);
  QAction* standIn = menuItem(*fixture.bar, "View", "Treemap");
  ASSERT_NE(standIn, nullptr);
  EXPECT_FALSE(standIn->isEnabled());
  EXPECT_EQ(standIn->shortcut(), QKeySequence(QStringLiteral("Ctrl+1")));
  // Opening a menu brings the window's actions up to date first.
  for (QAction* entry : fixture.bar->actions()) {
    // Used without a null check, so each top-level entry of the bar is expected to carry a menu.
    Q_EMIT entry->menu()->aboutToShow();
  }
  // The loop emits once for each top-level menu, so this total depends on how many menus there are
  // as well as on each one refreshing. Adding a menu means changing it.
  EXPECT_EQ(fixture.refreshes, 8);
}

TEST(MainMenuBar, DelegateItemsReachTheDelegateWithTheirKeysAndAmpersandsIntact) {
  MenuBarFixture fixture;
  QAction* scan = menuItem(*fixture.bar, "File", QStringLiteral("Scan Location\u2026"));
  // Qt reads a single ampersand in a title as the mark for a mnemonic; the doubled one is shown as
  // a plain "&", and text() returns it still doubled.
  QAction* privacy = menuItem(*fixture.bar, "Help", "Privacy && Analytics");
  ASSERT_NE(scan, nullptr);
  ASSERT_NE(privacy, nullptr);
  EXPECT_EQ(scan->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
  scan->trigger();
  privacy->trigger();
  EXPECT_EQ(fixture.performed, (std::vector<AppMenuCommand>{AppMenuCommand::scanLocation, AppMenuCommand::privacyHelp}));
  // A menu shows its items' tool tips only when asked to.
  QAction* feedback = menuItem(*fixture.bar, "Help", QStringLiteral("Send Feedback\u2026"));
  ASSERT_NE(feedback, nullptr);
  EXPECT_EQ(feedback->toolTip(), "Write a message and review it in your email app before sending");
  const auto* helpMenu = qobject_cast<QMenu*>(feedback->parent());
  ASSERT_NE(helpMenu, nullptr);
  EXPECT_TRUE(helpMenu->toolTipsVisible());
}

TEST(MainMenuBar, EditingItemsActOnTheFocusedFieldOnly) {
  MenuBarFixture fixture;
  auto* field = new QLineEdit(QStringLiteral("kept"), &fixture.window);
  fixture.window.show();
  QAction* selectAll = menuItem(*fixture.bar, "Edit", "Select All");
  ASSERT_NE(selectAll, nullptr);
  // Focus is put on the window itself, so that the line edit is not what Select All is judged by.
  fixture.window.setFocus();
  for (QAction* entry : fixture.bar->actions()) {
    Q_EMIT entry->menu()->aboutToShow();
  }
  EXPECT_FALSE(selectAll->isEnabled()) << "the window itself has nothing to select";
  field->setFocus();
  for (QAction* entry : fixture.bar->actions()) {
    Q_EMIT entry->menu()->aboutToShow();
  }
  ASSERT_TRUE(selectAll->isEnabled());
  selectAll->trigger();
  EXPECT_EQ(field->selectedText(), QStringLiteral("kept"));
}

TEST(MainMenuBar, UndoFallsBackToTheWindowsOwnWhileTheFocusedFieldHasNone) {
  ensureOffscreenApplication();
  QWidget window;
  bool canUndo = false;
  int undone = 0;
  // The other callbacks are left at their defaults, so opening the menus here also covers a bar
  // that has no viewer actions to refresh.
  QMenuBar* bar = makeMainMenuBar(window, {.canUndo = [&] { return canUndo; }, .undo = [&] { ++undone; }});
  window.show();
  window.setFocus();
  QAction* undo = menuItem(*bar, "Edit", "Undo");
  ASSERT_NE(undo, nullptr);
  const auto openMenus = [&] {
    for (QAction* entry : bar->actions()) {
      Q_EMIT entry->menu()->aboutToShow();
    }
  };
  openMenus();
  EXPECT_FALSE(undo->isEnabled()) << "nothing to undo yet";
  canUndo = true;  // a move to the Trash finished: no focus change, no menu opened
  // Qt sends ShortcutOverride before it matches shortcuts, and a disabled action's shortcut does
  // not fire. Without an update at this point, Ctrl+Z would be lost until some menu had been
  // opened.
  QKeyEvent shortcut(QEvent::ShortcutOverride, Qt::Key_Z, Qt::ControlModifier);
  QApplication::sendEvent(&window, &shortcut);
  ASSERT_TRUE(undo->isEnabled()) << "brought up to date before the shortcut is matched";
  undo->trigger();
  EXPECT_EQ(undone, 1);

  auto* field = new QLineEdit(&window);
  field->show();
  field->setFocus();
  // insert() is recorded in the line edit's undo history, whereas setText() would clear it and
  // leave the field nothing to undo.
  field->insert(QStringLiteral("typed"));
  undo->trigger();
  EXPECT_EQ(undone, 1) << "a field with its own undo takes it";
  EXPECT_TRUE(field->text().isEmpty());
}

}  // namespace
}  // namespace quorrel
