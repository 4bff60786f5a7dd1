/*
 * Checks where a popover opens beside its anchor. A table of rectangles tests the pure
 * calculation: the wanted side first, then the opposite one, then a shift or a shrink to stay
 * inside the screen. The last test shows real popovers from a corner of the screen and checks that
 * they stay within it.
 */
#include "Quorrel/widgets/ui/PopoverPlacement.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include "tests/Quorrel/OffscreenApplication.h"

namespace quorrel {
namespace {

using Side = PopoverPlacement::Side;
using Alignment = PopoverPlacement::Alignment;

TEST(PopoverPlacement, OpensOnItsSideWhereItFitsAndElseFlipsOrMovesInside) {
  const QRect screen(0, 0, 1000, 800);
  struct Case {
    const char* what;
    QSize popover;
    QRect anchor;
    Side side;
    Alignment alignment;
    QRect expected;
  };
  // The expected rectangles leave 4 pixels between anchor and popover. Below an anchor at y 100
  // that is 20 high, the popover starts at 100 + 20 + 4 = 124. With trailing edges lined up, x is
  // 600 + 80 - 300 = 380. An anchor at y 760 has no room below, so the popover flips to 760 - 4 -
  // 200 = 556. Beside an anchor at x 900 it would end at 1164, past 1000, so it goes left to 900 -
  // 4 - 200 = 696.
  const std::vector<Case> cases{
      {"below, lined up with the anchor", {300, 200}, {100, 100, 80, 20}, Side::below, Alignment::leading,
       {100, 124, 300, 200}},
      {"below, its trailing edges lined up", {300, 200}, {600, 100, 80, 20}, Side::below, Alignment::trailing,
       {380, 124, 300, 200}},
      {"below an anchor at the bottom: above it", {300, 200}, {100, 760, 80, 20}, Side::below, Alignment::leading,
       {100, 556, 300, 200}},
      {"above an anchor at the top: below it", {300, 200}, {100, 10, 80, 20}, Side::above, Alignment::leading,
       {100, 34, 300, 200}},
      {"at the right edge: moved left", {300, 200}, {900, 100, 80, 20}, Side::below, Alignment::leading,
       {700, 124, 300, 200}},
      {"at the left edge, lined up right: moved right", {300, 200}, {20, 100, 80, 20}, Side::below,
       Alignment::trailing, {0, 124, 300, 200}},
      {"beside, with no room right: on the left", {200, 100}, {900, 300, 60, 20}, Side::trailing, Alignment::leading,
       {696, 300, 200, 100}},
      {"beside, low on the screen: moved up", {200, 100}, {100, 760, 60, 20}, Side::trailing, Alignment::leading,
       {164, 700, 200, 100}},
      {"taller than the screen: shrunk to it", {300, 900}, {100, 100, 80, 20}, Side::below, Alignment::leading,
       {100, 0, 300, 800}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PopoverPlacement::place(c.popover, c.anchor, screen, c.side, c.alignment), c.expected) << c.what;
  }
  // A screen that does not start at the origin (a second monitor, a panel at the top).
  EXPECT_EQ(PopoverPlacement::place({300, 200}, {1500, 40, 80, 20}, QRect(1000, 30, 1000, 800), Side::above,
                                    Alignment::leading),
            QRect(1500, 64, 300, 200));
}

// The shown popover of a control in the screen's bottom-right corner lies inside the screen.
TEST(PopoverPlacement, AShownPopoverOfAControlInTheCornerStaysOnTheScreen) {
  ensureOffscreenApplication();
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget window;
  // The button lies in the window's lower right part, so a popover of 360 by 240 has no room below
  // it or to its right.
  window.setGeometry(available.right() - 120, available.bottom() - 40, 120, 40);
  auto* button = new QWidget(&window);
  button->setGeometry(60, 10, 60, 30);
  window.show();
  for (const Side side : {Side::below, Side::above, Side::trailing}) {
    QWidget popover(nullptr, Qt::Popup);
    popover.setFixedSize(360, 240);
    showPopover(popover, *button, side, Alignment::leading);
    EXPECT_TRUE(available.contains(popover.frameGeometry())) << "side " << static_cast<int>(side);
    EXPECT_TRUE(popover.isVisible());
    // A visible Qt::Popup takes the mouse and keyboard input, so each one is closed before the
    // next side is tried.
    popover.close();
  }
}

}  // namespace
}  // namespace quorrel
