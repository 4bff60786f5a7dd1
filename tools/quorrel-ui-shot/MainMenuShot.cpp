/*
 * Builds one set of menu inputs and uses it both for a printed menu and for the menu bar of a
 * shot's window. An open menu is a window of its own, which a grab of the main window does not
 * contain, so it is grabbed separately and painted into the finished picture.
 */
#include "tools/quorrel-ui-shot/MainMenuShot.h"

#include <QMenu>
#include <QMenuBar>
#include <QPainter>

#include <cstdio>

#include "Quorrel/app/ui/MainMenuBar.h"
#include "Quorrel/coordinator/DistributionMode.h"
#include "platform/bundle/BundleInfo.h"
#include "tools/quorrel-ui-shot/ViewerShot.h"

namespace quorrel {

MainMenuInputs shotMainMenuInputs(bool recoverySession) {
  MainMenuInputs inputs;
  // Only this flag and the update snapshot depend on the session; the three window flags are set
  // either way.
  inputs.isRecoverySession = recoverySession;
  inputs.updates = provisionalSoftwareUpdateSnapshot(distributionModeOf(BundleInfo::main()), BundleInfo::main(),
                                                     nullptr, recoverySession);
  inputs.hasMenuBarController = true;
  inputs.hasSettingsWindow = true;
  inputs.hasMemoryTimelineWindow = true;
  return inputs;
}

void printMainMenuShot(bool recoverySession) {
  std::fputs(printedMainMenu(mainMenuModel(shotMainMenuInputs(recoverySession))).c_str(), stdout);
}

QWidget* makeShotMenuBar(QWidget& window, std::function<QAction*(ViewerCommand)> viewerAction,
                         std::function<void()> refreshViewerActions) {
  return makeMainMenuBar(window, {.inputs = shotMainMenuInputs(false),
                                  .perform = {},
                                  .viewerAction = std::move(viewerAction),
                                  .refreshViewerActions = std::move(refreshViewerActions)});
}

bool drawMainMenuOpen(QPixmap& picture, QWidget& window, const std::string& title) {
  auto* bar = window.findChild<QMenuBar*>(QStringLiteral("mainMenuBar"));
  if (bar == nullptr) {
    return false;
  }
  for (QAction* entry : bar->actions()) {
    // Compares the whole text, so an & that marks a shortcut letter has to be in `title` too.
    if (entry->menu() == nullptr || entry->text() != QString::fromStdString(title)) {
      continue;
    }
    QMenu& menu = *entry->menu();
    // In the window's coordinates, which the painter uses as well; this needs a `picture` that
    // starts at the window's top left corner. The popup takes the same point in screen
    // coordinates.
    const QPoint below = bar->mapTo(&window, bar->actionGeometry(entry).bottomLeft());
    menu.popup(window.mapToGlobal(below));
    runViewerShotLoopUntil([] { return false; }, 100);
    const QPixmap drawn = menu.grab();
    QPainter painter(&picture);
    painter.drawPixmap(QPointF(below), drawn);
    menu.close();
    return true;
  }
  return false;
}

}  // namespace quorrel
