/*
 * Sends presses to a window and checks which of them the observer reports for the canvas inside
 * it. A right press on the visible canvas is reported in canvas coordinates and still reaches the
 * canvas. The presses go to the native window, not straight to the widget, so Qt's own routing
 * takes part.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>
#include <memory>
#include <vector>

#include "Quorrel/viewer/window/ui/SecondaryClickObserver.h"
#include "tests/Quorrel/OffscreenApplication.h"

namespace quorrel {
namespace {

// A canvas that counts the presses that reach it.
class PressCountingCanvas final : public QWidget {
 public:
  using QWidget::QWidget;
  int presses = 0;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    ++presses;
    // Accepted, so the press does not travel on to the parent widget.
    event->accept();
  }
};

// Presses `button` at `point` of `widget`, delivered as the platform does: to its window.
void pressOnWindow(QWidget& widget, QPointF point, Qt::MouseButton button) {
  // The native window exists only once the widget has been shown, so callers must show it first.
  QWindow* window = widget.window()->windowHandle();
  const QPointF global = widget.mapToGlobal(point);
  QMouseEvent press(QEvent::MouseButtonPress, window->mapFromGlobal(global), global, button, button, Qt::NoModifier);
  QApplication::sendEvent(window, &press);
}

class SecondaryClickObserverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(400, 300);
    canvas = new PressCountingCanvas(&window);
    // Away from the window's corner, so window and canvas coordinates differ: canvas point 10, 20
    // is window point 60, 60.
    canvas->setGeometry(50, 40, 200, 100);
    observer = new SecondaryClickObserver(canvas, [this](QPointF point) { reported.push_back(point); });
    window.show();
  }

  // The application must exist before the fixture's first widget.
  [[maybe_unused]] const bool applicationMade_ = (ensureOffscreenApplication(), true);
  QWidget window;
  PressCountingCanvas* canvas = nullptr;
  SecondaryClickObserver* observer = nullptr;
  std::vector<QPointF> reported;
};

TEST_F(SecondaryClickObserverTest, ARightPressInsideIsReportedInTheCanvassCoordinatesAndStillReachesIt) {
  pressOnWindow(*canvas, QPointF(10, 20), Qt::RightButton);
  EXPECT_EQ(reported, std::vector<QPointF>{QPointF(10, 20)});
  EXPECT_EQ(canvas->presses, 1) << "passed on";

  std::vector<QPointF> later;
  observer->setOnSecondaryClick([&later](QPointF point) { later.push_back(point); });
  // The last whole point inside the 200 by 100 canvas.
  pressOnWindow(*canvas, QPointF(199, 99), Qt::RightButton);
  EXPECT_EQ(later, std::vector<QPointF>{QPointF(199, 99)});
  // The new callback replaces the first one, which hears nothing more.
  EXPECT_EQ(reported.size(), 1U);
}

TEST_F(SecondaryClickObserverTest, LeftPressesOutsidePressesOtherWindowsAndAGoneObserverReportNothing) {
  pressOnWindow(*canvas, QPointF(10, 20), Qt::LeftButton);
  // One point before the canvas and one beyond its far corner.
  pressOnWindow(window, QPointF(5, 5), Qt::RightButton);
  pressOnWindow(window, QPointF(300, 200), Qt::RightButton);

  QWidget other;
  other.resize(400, 300);
  other.show();
  // The same window coordinates as a point on the canvas, but in another window, so a match on
  // position alone would be reported wrongly.
  pressOnWindow(other, canvas->mapTo(&window, QPointF(10, 20)), Qt::RightButton);
  EXPECT_TRUE(reported.empty());
  EXPECT_EQ(canvas->presses, 1) << "the left press reached the canvas";

  // The point still lies within the canvas's rectangle, but a hidden canvas reports nothing.
  canvas->hide();
  pressOnWindow(*canvas, QPointF(10, 20), Qt::RightButton);
  canvas->show();
  // The observer goes while its canvas lives on, and later presses must no longer reach its
  // callback.
  delete observer;
  pressOnWindow(*canvas, QPointF(10, 20), Qt::RightButton);
  EXPECT_TRUE(reported.empty());
}

}  // namespace
}  // namespace quorrel
