/*
 * Checks that a live MainMenuKeys object adds the application's shortcuts, as QActions, to windows
 * when they are shown. Nothing registers a window with it: the fixture keeps `keys` alive and the
 * tests simply show widgets. A key the window already has is left alone, and dialogs and windows
 * with their own main menu get no actions.
 */
#include "Quorrel/app/ui/MainMenuKeys.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QMenuBar>
#include <QWidget>

#include <memory>
#include <vector>

#include "tests/Quorrel/OffscreenApplication.h"

namespace quorrel {
namespace {

// Goes through all the actions instead of stopping at the first match, so a duplicate key fails
// the calling test too. A null result means that the window lacks the key.
QAction* actionFor(QWidget& window, const char* key) {
  const QKeySequence wanted(QString::fromLatin1(key));
  QAction* found = nullptr;
  for (QAction* action : window.actions()) {
    if (action->shortcut() == wanted) {
      EXPECT_EQ(found, nullptr) << key << " twice: Qt would fire neither";
      found = action;
    }
  }
  return found;
}

struct MainMenuKeysTest : ::testing::Test {
  MainMenuKeysTest() {
    ensureOffscreenApplication();
    keys = std::make_unique<MainMenuKeys>([this](AppMenuCommand command) { performed.push_back(command); });
  }
  std::vector<AppMenuCommand> performed;
  // Declared after `performed` and so destroyed before it, as the callback appends to that vector.
  std::unique_ptr<MainMenuKeys> keys;
};

TEST_F(MainMenuKeysTest, AWindowWithoutAMenuGetsTheAppsKeysOnItsFirstShowAndKeepsItsOwn) {
  QWidget window;
  auto* ownQuit = new QAction(&window);
  ownQuit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
  window.addAction(ownQuit);
  window.show();
  // Showing the window a second time must not add a second set of actions; actionFor would report
  // the duplicates.
  window.hide();
  window.show();

  EXPECT_EQ(actionFor(window, "Ctrl+Q"), ownQuit) << "the window's own key is left to it";
  for (const auto& [key, command] : std::vector<std::pair<const char*, AppMenuCommand>>{
           {"Ctrl+,", AppMenuCommand::settings},
           {"Ctrl+O", AppMenuCommand::scanLocation},
           {"Ctrl+Shift+O", AppMenuCommand::openSavedScan},
           {"Ctrl+H", AppMenuCommand::hide},
           {"Ctrl+?", AppMenuCommand::help}}) {
    QAction* action = actionFor(window, key);
    ASSERT_NE(action, nullptr) << key;
    performed.clear();
    action->trigger();
    EXPECT_EQ(performed, std::vector<AppMenuCommand>{command}) << key;
  }
  EXPECT_EQ(actionFor(window, "Ctrl+R"), nullptr) << "viewer commands stay in viewers";
  QAction* close = actionFor(window, "Ctrl+W");
  ASSERT_NE(close, nullptr);
  // Close acts on the window that holds the action, so its visibility is checked instead of a
  // reported command.
  close->trigger();
  EXPECT_FALSE(window.isVisible());
}

TEST_F(MainMenuKeysTest, WindowsWithTheirOwnMenuAndDialogsGetNone) {
  QWidget viewer;
  new QMenuBar(&viewer);
  // Named before the first show, because that is when the keys would be added.
  viewer.findChild<QMenuBar*>()->setObjectName(QStringLiteral("mainMenuBar"));
  QDialog dialog;
  viewer.show();
  dialog.show();
  EXPECT_TRUE(viewer.actions().isEmpty());
  EXPECT_TRUE(dialog.actions().isEmpty());
  dialog.hide();
}

}  // namespace
}  // namespace quorrel
