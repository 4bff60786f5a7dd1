#pragma once

#include <QAction>
#include <QMenuBar>
#include <QWidget>

#include <functional>

#include "Quorrel/app/MainMenuModel.h"

namespace quorrel {

// Where one window's main menu takes its commands from.
struct MainMenuBarSources {
  // What the menu shows, read once as it is built.
  MainMenuInputs inputs = {};
  // The delegate's and the application's commands.
  std::function<void(AppMenuCommand)> perform = {};
  // The window's own action for a viewer command (shared, never copied); none: the item is
  // shown disabled, as in a window that is not a viewer.
  std::function<QAction*(ViewerCommand)> viewerAction = {};
  // Brings the viewer actions' enabling up to date; called as each menu opens.
  std::function<void()> refreshViewerActions = {};
  // The window's own Undo (a viewer's last move to the Trash), taken when the focused field has
  // nothing to undo; `canUndo` enables Edit > Undo for it.
  std::function<bool()> canUndo = {};
  std::function<void()> undo = {};
};

// Builds the main menu of the model as a menu bar for `window` (a child of it, for the caller to
// place: each main window carries its own, there is no global menu). Commands without a target
// act on `window`: text editing on its focused field, viewer commands through its own actions.
QMenuBar* makeMainMenuBar(QWidget& window, const MainMenuBarSources& sources);

}  // namespace quorrel
