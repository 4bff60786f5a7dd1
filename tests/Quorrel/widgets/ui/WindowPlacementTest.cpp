/*
 * Moves a real window partly off the screen, has it brought back, and checks its frame and the
 * returned bool.
 */
#include "Quorrel/widgets/ui/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include "tests/Quorrel/OffscreenApplication.h"

namespace quorrel {
namespace {

TEST(WindowPlacement, AFramePastTheScreensEdgeComesBackInsideAndOneInsideStays) {
  ensureOffscreenApplication();
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget window(nullptr, Qt::Window);
  window.resize(400, 300);
  window.show();

  // Only 100 pixels of the 300 high window remain above the bottom edge. The correction must move
  // it up and leave its left edge alone.
  window.move(area.left() + 20, area.bottom() - 100);
  EXPECT_TRUE(keepFrameOnScreen(window));
  EXPECT_EQ(window.frameGeometry().bottom(), area.bottom());
  EXPECT_EQ(window.frameGeometry().left(), area.left() + 20);

  window.move(area.left() - 50, area.top() + 10);
  EXPECT_TRUE(keepFrameOnScreen(window));
  EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(area.left(), area.top() + 10));

  // The frame already fits, so false means nothing was moved.
  EXPECT_FALSE(keepFrameOnScreen(window));
  EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(area.left(), area.top() + 10));
}

}  // namespace
}  // namespace quorrel
