#pragma once

#include <QAction>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <string>

#include "Quorrel/app/MainMenuModel.h"

namespace quorrel {

// The main menu as the app shows it once its services run (the status menu exists).
MainMenuInputs shotMainMenuInputs(bool recoverySession);

// The menu model, one line per item, on standard output.
void printMainMenuShot(bool recoverySession);

// The main menu bar of a shot's window; a viewer's or a saved scan's viewer items are the
// window's own actions, a window without a scan shows them disabled.
QWidget* makeShotMenuBar(QWidget& window, std::function<QAction*(ViewerCommand)> viewerAction = {},
                         std::function<void()> refreshViewerActions = {});
template <class Controller>
QWidget* makeShotViewerMenuBar(Controller& controller) {
  return makeShotMenuBar(
      *controller.window(), [&controller](ViewerCommand command) { return controller.action(command); },
      [&controller] { controller.refreshCommandStates(); });
}

// Opens the menu titled `title` of the menu bar in `window` and paints it into `picture` under
// its title; fails when there is no such menu.
bool drawMainMenuOpen(QPixmap& picture, QWidget& window, const std::string& title);

}  // namespace quorrel
