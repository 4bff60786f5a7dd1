/*
 * Sends mouse events and accessibility steps to a divider grip and checks the pane heights that
 * result. The grip sits inside the bottom pane and moves the divider of the stacked splitter
 * around it, even with a side-by-side splitter in between. A press records the drag state, moves
 * are measured against it and the release clears it. Without a splitter no drag starts, and with a
 * single pane one starts but moves nothing.
 */
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

#include "Quorrel/viewer/window/ui/BottomFileBrowserSplitDividerGrip.h"
#include "tests/Quorrel/OffscreenApplication.h"

namespace quorrel {
namespace {

// A window holding a stacked splitter: a 400-point top pane over a bottom pane whose first
// child is the grip; `sideBySide` puts the grip inside a side-by-side splitter in that pane.
struct GripWindow {
  explicit GripWindow(bool sideBySide = false) {
    window.resize(600, 700);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    stacked = new QSplitter(Qt::Vertical, &window);
    column->addWidget(stacked);
    top = new QWidget(stacked);
    bottom = new QWidget(stacked);
    QWidget* host = bottom;
    if (sideBySide) {
      auto* inner = new QSplitter(Qt::Horizontal, bottom);
      auto* bottomColumn = new QVBoxLayout(bottom);
      bottomColumn->addWidget(inner);
      host = new QWidget(inner);
      // Gives the inner splitter a second pane, so it has a divider of its own that the grip must
      // leave alone.
      new QWidget(inner);
    }
    grip = new BottomFileBrowserSplitDividerGrip(host);
    grip->setGeometry(0, 0, 200, 14);
    // The two panes and the handle add up to the window's 700 points, which puts the divider at
    // 400.
    stacked->setSizes({400, 300 - stacked->handleWidth()});
    window.show();
  }

  // Takes the height in window coordinates. The grip travels with the pane during a drag, so its
  // local position is worked out anew for each event.
  void mouse(QEvent::Type type, double windowY) {
    const QPointF local(5, windowY - grip->mapTo(&window, QPoint(0, 0)).y());
    // In Qt a move names no causing button, and a release no longer lists its button among those
    // held.
    QMouseEvent event(type, local, QPointF(5, windowY), grip->mapToGlobal(local),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    // Delivered before the call returns, so the heights can be checked right away.
    QCoreApplication::sendEvent(grip, &event);
  }

  bool applicationReady = [] {
    ensureOffscreenApplication();  // before the window, the first widget
    return true;
  }();
  QWidget window;
  QSplitter* stacked = nullptr;
  QWidget* top = nullptr;
  QWidget* bottom = nullptr;
  BottomFileBrowserSplitDividerGrip* grip = nullptr;
};

TEST(BottomFileBrowserSplitDividerGrip, DraggingUpGrowsTheBottomPaneAndReturningRestoresIt) {
  for (const bool sideBySide : {false, true}) {
    GripWindow window(sideBySide);
    const int startBottom = window.bottom->height();
    window.mouse(QEvent::MouseButtonPress, 410);
    // 50 points up from the press at 410: the top pane goes from 400 to 350 and the bottom one
    // gains the same 50.
    window.mouse(QEvent::MouseMove, 360);
    EXPECT_EQ(window.bottom->height(), startBottom + 50) << sideBySide;
    EXPECT_EQ(window.top->height(), 350) << sideBySide;
    window.mouse(QEvent::MouseMove, 410);
    EXPECT_EQ(window.bottom->height(), startBottom) << sideBySide;
    window.mouse(QEvent::MouseButtonRelease, 410);
    EXPECT_FALSE(window.grip->dragState());
    window.mouse(QEvent::MouseMove, 300);  // no drag: nothing moves
    EXPECT_EQ(window.bottom->height(), startBottom) << sideBySide;
  }
}

TEST(BottomFileBrowserSplitDividerGrip, OnePaneOrNoSplitterDoesNothing) {
  ensureOffscreenApplication();
  QWidget lone;
  lone.resize(300, 300);
  auto* grip = new BottomFileBrowserSplitDividerGrip(&lone);
  lone.show();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(grip, &press);
  // With no splitter above the grip there is no height to read and no step to perform.
  EXPECT_FALSE(grip->dragState());
  EXPECT_FALSE(grip->accessibilityValue());
  EXPECT_FALSE(grip->accessibilityIncrement());

  QSplitter single(Qt::Vertical);
  auto* pane = new QWidget(&single);
  auto* inPane = new BottomFileBrowserSplitDividerGrip(pane);
  single.resize(300, 300);
  single.show();
  QCoreApplication::sendEvent(inPane, &press);
  ASSERT_TRUE(inPane->dragState());  // one pane starts a drag, but nothing moves
  QMouseEvent move(QEvent::MouseMove, QPointF(5, 60), QPointF(5, 60), QPointF(5, 60), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(inPane, &move);
  // The only pane keeps the splitter's whole height.
  EXPECT_EQ(pane->height(), 300);
  EXPECT_FALSE(inPane->accessibilityDecrement());
}

TEST(BottomFileBrowserSplitDividerGrip, ScreenReaderReadsTheHeightAndStepsFortyPoints) {
  EXPECT_EQ(BottomFileBrowserSplitDividerGrip::heightText(239.6), "240 points high");
  // A half rounds up.
  EXPECT_EQ(BottomFileBrowserSplitDividerGrip::heightText(239.5), "240 points high");
  // Divider at 400 and pointer at 410 when the drag began; with the pointer now at 360 the divider
  // belongs at 400 + (360 - 410) = 350.
  EXPECT_EQ((BottomFileBrowserSplitDividerGrip::dividerPosition({400, 410}, 360)), 350);
  GripWindow window;
  const int startBottom = window.bottom->height();
  EXPECT_EQ(window.grip->accessibilityValue(), std::to_string(startBottom) + " points high");
  EXPECT_TRUE(window.grip->accessibilityIncrement());
  EXPECT_EQ(window.bottom->height(), startBottom + 40);
  EXPECT_TRUE(window.grip->accessibilityDecrement());
  EXPECT_EQ(window.bottom->height(), startBottom);
  // The step counts as performed even though the height cannot change, unlike the single-pane
  // case, where it returns false.
  window.bottom->setMaximumHeight(startBottom);  // at its limit: still performed
  EXPECT_TRUE(window.grip->accessibilityIncrement());
  EXPECT_EQ(window.bottom->height(), startBottom);
  EXPECT_EQ(window.grip->focusPolicy(), Qt::NoFocus);
}

}  // namespace
}  // namespace quorrel
