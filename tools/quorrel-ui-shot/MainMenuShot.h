#pragma once

#include <QPixmap>
#include <QWidget>

#include <string>

#include "Quorrel/app/MainMenuModel.h"

namespace quorrel {

class ViewerWindowController;

// The main menu as the app shows it once its services run (the status menu exists).
MainMenuInputs shotMainMenuInputs(bool recoverySession);

// The menu model, one line per item, on standard output.
void printMainMenuShot(bool recoverySession);

// The main menu bar of a shot's viewer window, its viewer items the window's own actions.
QWidget* makeShotViewerMenuBar(ViewerWindowController& controller);

// Opens the menu titled `title` of the menu bar in `window` and paints it into `picture` under
// its title; fails when there is no such menu.
bool drawMainMenuOpen(QPixmap& picture, QWidget& window, const std::string& title);

}  // namespace quorrel
