#include "Quorrel/menubar/ui/StatusItemController.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include <string>
#include <vector>

#include "Quorrel/OffscreenApplication.h"

namespace quorrel {
namespace {

class StatusItemControllerTest : public ::testing::Test {
 protected:
  // Opens the menu, presses `keys` on it and runs the event loop until it reports its end.
  void useMenu(std::vector<int> keys) {
    QMenu& menu = controller.menu();
    menu.popup(QPoint(10, 10));
    for (const int key : keys) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      QApplication::sendEvent(&menu, &press);
    }
    for (int turn = 0; turn < 1000 && (events.empty() || events.back() != "ended"); ++turn) {
      QApplication::processEvents();
    }
    ASSERT_FALSE(events.empty()) << "the menu never reported its end";
  }

  // The widgets need the application before the fixture's members are made.
  bool applicationReady = (ensureOffscreenApplication(), true);
  std::vector<std::string> events;
  StatusItemController controller{{[this] { events.push_back("scan"); }, [this] { events.push_back("quit"); },
                                   [this] { events.push_back("ended"); }}};
};

TEST_F(StatusItemControllerTest, OffersScanThenQuitLast) {
  std::vector<QString> texts;
  for (const QAction* action : controller.menu().actions()) {
    if (!action->isSeparator()) {
      texts.push_back(action->text());
    }
  }
  EXPECT_EQ(texts, (std::vector<QString>{QStringLiteral("Scan Location…"), QStringLiteral("Quit Quorrel")}));
  EXPECT_EQ(controller.menu().actions().back()->objectName(), QStringLiteral("statusMenuQuit"));
}

// The app tells a menu closed without a command from one that sent one by what ran before the
// end was reported.
TEST_F(StatusItemControllerTest, ReportsTheEndAfterTheChosenCommand) {
  useMenu({Qt::Key_Down, Qt::Key_Return});
  EXPECT_EQ(events, (std::vector<std::string>{"scan", "ended"}));
  events.clear();
  useMenu({Qt::Key_Up, Qt::Key_Return});
  EXPECT_EQ(events, (std::vector<std::string>{"quit", "ended"}));
  events.clear();
  useMenu({Qt::Key_Escape});
  EXPECT_EQ(events, (std::vector<std::string>{"ended"}));
}

}  // namespace
}  // namespace quorrel
