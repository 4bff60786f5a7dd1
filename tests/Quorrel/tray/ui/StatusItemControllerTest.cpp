/*
 * Shows MenuModel values through real Qt menus on an offscreen platform and checks what the person
 * would see and what comes back. A model given to `replaceMenuItems` becomes QActions and nested
 * QMenus; opening, closing and choosing return through three callbacks that append to `events`.
 * The tests trigger actions and pop up menus directly, so no mouse or desktop tray is needed. The
 * last two tests cover the static icon lookup, which works apart from any menu.
 */
#include "Quorrel/tray/ui/StatusItemController.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QTemporaryDir>

#include <cstdlib>
#include <string>
#include <vector>

#include "Quorrel/OffscreenApplication.h"

namespace quorrel {
namespace {

// The top level has five entries that tests reach by index: 0 the Outer submenu, 1 a separator, 2
// a note, 3 a hidden item, 4 Quit. "Deep" sits two submenus down and carries a path, so its choice
// proves that both depth and represented object survive.
MenuModel nestedMenu() {
  MenuItem deep = MenuItem::actionItem("Deep", StatusMenuAction::showViewer, "two levels down");
  deep.representedObject = MenuRootPath{"/srv/deep"};
  MenuItem rate = MenuItem::actionItem("Fast", StatusMenuAction::setRefreshRate);
  rate.state = MenuItemState::on;
  MenuItem hidden = MenuItem::actionItem("Hidden", StatusMenuAction::reopenOnboarding);
  hidden.hidden = true;
  MenuItem quit = MenuItem::actionItem("Quit Quorrel", StatusMenuAction::quit);
  quit.shortcut = "Ctrl+Q";
  return {.title = "Quorrel",
          .items = {MenuItem::submenu("Outer", {MenuItem::submenu("Inner", {deep}), rate}), MenuItem::separator(),
                    MenuItem::note("No volumes detected"), hidden, quit}};
}

// Searches depth first and returns null when nothing matches. It compares `text()`, which still
// contains shortcut marks, so it suits titles without an ampersand.
QAction* actionTitled(QMenu& menu, const QString& title) {
  for (QAction* action : menu.actions()) {
    if (action->text() == title) return action;
    if (action->menu()) {
      if (QAction* found = actionTitled(*action->menu(), title)) return found;
    }
  }
  return nullptr;
}

class StatusItemControllerTest : public ::testing::Test {
 protected:
  // The comma expression makes the application exist before `controller` is initialized, because
  // Qt widgets cannot be created without a QApplication. It must stay declared above the
  // controller.
  bool applicationReady = (ensureOffscreenApplication(), true);
  std::vector<std::string> events;
  StatusItemController controller{{
      .willOpen = [this] { events.push_back("open"); },
      .didClose = [this] { events.push_back("close"); },
      .chosen = [this](StatusMenuAction action, const MenuRepresentedObject& object) {
        // Null when the choice carries something other than a path; the event is then the action's
        // name alone, as with "quit".
        const auto* root = std::get_if<MenuRootPath>(&object);
        events.push_back(std::string(rawValue(action)) + (root ? " " + root->path : ""));
      },
  }};
};

TEST_F(StatusItemControllerTest, ShowsTheModelAndReportsAChoiceAtAnyDepthOnce) {
  const MenuModel model = nestedMenu();
  controller.replaceMenuItems(model);
  QMenu& menu = controller.menu();
  EXPECT_EQ(controller.trayIcon().objectName(), QStringLiteral("quorrel.status-item"));
  // An assertion that stops the test, since the indexes below need all five entries. The hidden
  // item is still counted: it is invisible, not left out.
  ASSERT_EQ(menu.actions().size(), 5);
  EXPECT_FALSE(menu.actions()[2]->isEnabled()) << "a note is disabled";
  EXPECT_FALSE(menu.actions()[3]->isVisible());
  EXPECT_EQ(menu.actions()[4]->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
  EXPECT_TRUE(actionTitled(menu, QStringLiteral("Fast"))->isChecked());
  actionTitled(menu, QStringLiteral("Deep"))->trigger();
  // The exact list also fails if an enclosing menu reports the same choice a second time.
  EXPECT_EQ(events, std::vector<std::string>{"showViewer /srv/deep"});
}

// Qt would take the "&" of a volume named "R&D" as a shortcut mark and show "RD".
TEST_F(StatusItemControllerTest, ShowsNamesWithAnAmpersandAsTheyStand) {
  const MenuModel model{.title = "Quorrel",
                        .items = {MenuItem::submenu("R&D", {MenuItem::actionItem("Open R&D", StatusMenuAction::showViewer)})}};
  controller.replaceMenuItems(model);
  QAction* volume = controller.menu().actions()[0];
  // Qt derives `iconText()` from the text by removing shortcut marks: "R&&D" gives "R&D", while a
  // plain "R&D" would give "RD".
  EXPECT_EQ(volume->iconText(), QStringLiteral("R&D")) << "the text a menu shows, shortcut marks taken out";
  EXPECT_EQ(volume->menu()->actions()[0]->iconText(), QStringLiteral("Open R&D"));
}

TEST_F(StatusItemControllerTest, ReplacingKeepsTheOneMenuAndDropsTheOldItems) {
  const MenuModel first = nestedMenu();
  controller.replaceMenuItems(first);
  QMenu* const before = &controller.menu();
  const MenuModel second{.title = "Quorrel", .items = {MenuItem::actionItem("Quit Quorrel", StatusMenuAction::quit)}};
  controller.replaceMenuItems(second);
  EXPECT_EQ(&controller.menu(), before);
  EXPECT_EQ(controller.menu().actions().size(), 1);
  // The search covers all descendants, and no event loop has run since the replacement, so
  // submenus merely marked for later deletion would still be found.
  EXPECT_TRUE(controller.menu().findChildren<QMenu*>().isEmpty()) << "old submenus are gone";
  controller.menu().actions()[0]->trigger();
  EXPECT_EQ(events, std::vector<std::string>{"quit"});
}

TEST_F(StatusItemControllerTest, ReportsOpeningAndClosingOfTheTopMenuOnly) {
  const MenuModel model = nestedMenu();
  controller.replaceMenuItems(model);
  controller.menu().popup(QPoint(10, 10));
  QMenu* outer = actionTitled(controller.menu(), QStringLiteral("Outer"))->menu();
  // The submenu is shown and hidden inside the top menu's own opening and closing; a callback tied
  // to every menu would put a second "open" and "close" in the list.
  outer->popup(QPoint(40, 10));
  outer->hide();
  controller.menu().hide();
  EXPECT_EQ(events, (std::vector<std::string>{"open", "close"}));
}

TEST_F(StatusItemControllerTest, IconFallsBackFromTheArtworkToTheSymbolToTheAppIcon) {
  QTemporaryDir resources;
  QPixmap artwork(18, 18);
  artwork.fill(Qt::red);
  ASSERT_TRUE(artwork.save(resources.filePath(QStringLiteral("MenuBarIcon.png"))));
  const QIcon fallback(QPixmap(8, 8));
  const QIcon fromArtwork = StatusItemController::statusItemIcon(resources.path().toStdString(), fallback);
  // The artwork is plain red at the size asked for, so its centre pixel tells it apart from the
  // fallback.
  EXPECT_EQ(fromArtwork.pixmap(18, 18).toImage().pixelColor(9, 9), QColor(Qt::red));
  const QIcon withoutArtwork = StatusItemController::statusItemIcon("/nonexistent", fallback);
  EXPECT_FALSE(withoutArtwork.isNull()) << "the symbol, else the app's icon";
}

TEST_F(StatusItemControllerTest, TheSymbolIconCarriesBothTheTextAndTheWindowColourToReadOnAnyPanel) {
  const QPalette palette = QGuiApplication::palette();
  // The fallback is a null icon and there is no artwork, so the pixels examined can come only from
  // the symbol.
  const QImage image = StatusItemController::statusItemIcon("/nonexistent", QIcon()).pixmap(22, 22).toImage();
  const auto holds = [&](const QColor& wanted) {
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        // Counts only fully opaque pixels whose red, green and blue differences add up to less
        // than 12: 4, 4 and 3 make 11 and match, 4, 4 and 4 do not. Blended edge pixels with
        // partial transparency are passed over.
        if (c.alpha() == 255 && std::abs(c.red() - wanted.red()) + std::abs(c.green() - wanted.green()) +
                                        std::abs(c.blue() - wanted.blue()) < 12) {
          return true;
        }
      }
    }
    return false;
  };
  EXPECT_TRUE(holds(palette.color(QPalette::WindowText)));
  EXPECT_TRUE(holds(palette.color(QPalette::Window)));
}

}  // namespace
}  // namespace quorrel
