/*
 * Drives a memory timeline window without putting it on screen and checks what it shows, draws and
 * reports to accessibility. Tests change state at the controller, by assigning its snapshot or
 * collection flag, and read the effect back through the window's view and chart, so the view model
 * in between is exercised too. Pointer input goes straight to the chart and is handled before
 * send() returns. Setup pumps the event loop once so that the chart has been laid out before a
 * test asks for its plot rectangle.
 */
#include "Quorrel/diagnostics/ui/MemoryTimelineWindow.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QToolButton>

#include "Quorrel/diagnostics/ui/MemoryTimelineChart.h"
#include "Quorrel/diagnostics/ui/MemoryTimelineHoverCard.h"
#include "Quorrel/diagnostics/ui/MemoryTimelinePreview.h"
#include "Quorrel/diagnostics/ui/MemoryTimelineView.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"
#include "tests/Quorrel/BackgroundWork.h"
#include "tests/Quorrel/OffscreenApplication.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;

// The window over a controller whose timeline the test sets, collecting.
class MemoryTimelineWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureOffscreenApplication();
    controller.collectionEnabled = true;
    viewModel = std::make_shared<MemoryTimelineWindowViewModel>(controller, [] { return newest; });
    window = std::make_unique<MemoryTimelineWindow>(viewModel, [this] { ++helpOpened; });
    // Set before the first show: Qt then treats the window as visible and lays it out, but nothing
    // appears on the screen.
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->bringToFront();
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    // The window goes while the view model, controller and queue are still alive; leftover work is
    // settled after it, when no widget is there to react.
    window.reset();
    settleBackgroundWork(queue);
  }
  // `at` is in the chart's own coordinates. A move carries no button; other types name the left
  // one with no button still held, which is how a release looks.
  void send(QEvent::Type type, QPointF at) {
    MemoryTimelineChart& chart = window->view().chart();
    QMouseEvent event(type, at, chart.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&chart, &event);
  }

  static inline const Timestamp newest = memoryTimelinePreviewNewest();
  // Declared before the controller, which is built from both, so they outlive it at teardown.
  MainQueue queue;
  ManualClock clock;
  // The reading callback yields nothing, so the samples a test sees are those it assigned.
  MemoryTimelineController controller{queue, clock, [] { return newest; },
                                      [] { return std::optional<MemoryTimelineMemoryReading>(); }};
  std::shared_ptr<MemoryTimelineWindowViewModel> viewModel;
  std::unique_ptr<MemoryTimelineWindow> window;
  int helpOpened = 0;
};

TEST_F(MemoryTimelineWindowTest, ShowsTheBodyTheStateAsksForAndStopsObservingOnClose) {
  EXPECT_EQ(window->windowTitle(), "Quorrel Memory Timeline");
  EXPECT_EQ(window->minimumSize(), QSize(840, 640));
  window->findChild<QToolButton*>("memoryTimelineHelp")->click();
  EXPECT_EQ(helpOpened, 1);
  EXPECT_EQ(window->view().shownBody(), "empty");
  controller.snapshot = memoryTimelinePreviewSnapshot(newest);
  EXPECT_EQ(window->view().shownBody(), "ready");
  // The ready snapshot is still set, so this shows that collection being off takes precedence over
  // having samples.
  controller.collectionEnabled = false;
  EXPECT_EQ(window->view().shownBody(), "off");

  window->close();
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(viewModel->isObserving());
  EXPECT_EQ(window->view().shownBody(), "off") << "collection is still off";
}

TEST_F(MemoryTimelineWindowTest, ShowingAMinimisedWindowBringsItBack) {
  window->showMinimized();
  QCoreApplication::processEvents();
  ASSERT_TRUE(window->isMinimized());
  window->bringToFront();
  QCoreApplication::processEvents();
  EXPECT_FALSE(window->isMinimized());
  EXPECT_TRUE(window->isVisible());
}

// The 3,600-sample timeline drawn offscreen: the line lies inside the plot, a click pins the time
// under it, and the pinned rule stands at that sample's x.
TEST_F(MemoryTimelineWindowTest, DrawsTheLineInsideThePlotAndThePinnedRuleAtItsSample) {
  MemoryTimelineSnapshot snapshot = memoryTimelinePreviewSnapshot(newest);
  // A sample from before the visible range, whose segment must be clipped at the plot's edge.
  MemoryTimelineSample older = snapshot.samples.front();
  // 30 minutes before the preview's first sample, and put in front so that times stay ascending.
  // The preview samples all move up by one: index 1801 below is the preview's 1800.
  older.recordedAt -= 30min;
  snapshot.samples.insert(snapshot.samples.begin(), older);
  controller.snapshot = snapshot;
  MemoryTimelineChart& chart = window->view().chart();
  const QRectF plot = chart.plotRect();
  const MemoryTimelineSample& pinned = snapshot.samples[1801];
  const double pinX = chart.plotXForTime(pinned.recordedAt);
  // A release alone is enough to pin, and its x picks the time; the y, near the top, is away from
  // the line.
  send(QEvent::MouseButtonRelease, {pinX, plot.top() + 5});
  ASSERT_TRUE(viewModel->selectedTime->has_value());
  EXPECT_EQ(chart.model().displayedSample()->sequence, pinned.sequence);

  const QImage image = chart.grab().toImage();
  // The plot's coordinates are logical but the image's are device pixels: at a ratio of 2, x 100
  // is read from column 200.
  const double scale = image.devicePixelRatio();
  const auto pixel = [&](double x, double y) {
    return image.pixelColor(static_cast<int>(x * scale), static_cast<int>(y * scale));
  };
  // One spot taken as empty plot: right of the strip searched for extent labels, which ends 40
  // from the edge, and above the line. The colour comparisons below all rest on it.
  const QColor background = pixel(plot.left() + 100, plot.top() + 4);
  const auto differs = [&](const QColor& color) {
    return std::abs(color.lightness() - background.lightness()) > 40;
  };
  // The line: dark where the newest sample's y is at the right edge, and at the pinned sample.
  const MemoryTimelineChartModel& model = chart.model();
  const auto lineY = [&](const MemoryTimelineSample& sample) {
    return plot.top() + model.yForBytes(static_cast<double>(*sample.footprintBytes), plot.height());
  };
  EXPECT_TRUE(differs(pixel(plot.right() - 3, lineY(snapshot.samples.back()))));
  const MemoryTimelineSample& later = snapshot.samples[2400];
  EXPECT_TRUE(differs(pixel(chart.plotXForTime(later.recordedAt), lineY(later))));
  // Four pixels outside the plot: the segment from the older sample would cross this column if it
  // were not clipped.
  for (double y = plot.top() + 2; y < plot.bottom() - 2; y += 1) {
    EXPECT_FALSE(differs(pixel(plot.left() - 4, y))) << "nothing drawn between summary and plot at y " << y;
  }
  // The y extent names the top and the foot of the plot beside them, inside its leading edge.
  const auto hasText = [&](double top) {
    for (double x = plot.left() + 6; x < plot.left() + 40; x += 0.5) {
      for (double y = top; y < top + 10; y += 0.5) {
        if (differs(pixel(x, y))) {
          return true;
        }
      }
    }
    return false;
  };
  EXPECT_TRUE(hasText(plot.top() + 3)) << "the upper bound at the top";
  EXPECT_TRUE(hasText(plot.bottom() - 13)) << "zero at the foot";
  EXPECT_FALSE(hasText(plot.center().y() - 5)) << "nothing at mid-height";
  // The pinned rule, within a pixel of the sample's x, near the top where no line runs.
  bool ruleFound = false;
  for (double dx = -1; dx <= 1; dx += 0.5) {
    ruleFound = ruleFound || differs(pixel(pinX + dx, plot.top() + 6));
  }
  EXPECT_TRUE(ruleFound);
  // Same height, six pixels aside: background here shows that the hit above was a narrow rule and
  // not a filled area.
  EXPECT_FALSE(differs(pixel(pinX + 6, plot.top() + 6)));
}

TEST_F(MemoryTimelineWindowTest, HoverShowsTheCardAwayFromThePointerAndLeavingHidesIt) {
  controller.snapshot = memoryTimelinePreviewSnapshot(newest);
  MemoryTimelineChart& chart = window->view().chart();
  const QRectF plot = chart.plotRect();
  send(QEvent::MouseMove, {plot.left() + 40, plot.top() + 20});
  const MemoryTimelineHoverCard& card = chart.hoverCard();
  ASSERT_TRUE(card.isVisible());
  EXPECT_GT(card.x(), plot.center().x()) << "upper left pointer, card at the trailing edge";
  EXPECT_GT(card.y(), plot.center().y());
  EXPECT_TRUE(card.content().title.starts_with("Recorded "));

  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&chart);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->role(), QAccessible::Chart);
  EXPECT_EQ(accessible->text(QAccessible::Name), "Quorrel whole-process physical memory");
  EXPECT_EQ(accessible->text(QAccessible::Value).toStdString(), chart.model().accessibilityValueText());
  EXPECT_EQ(accessible->text(QAccessible::Help), "Click to pin a recorded time");
  EXPECT_EQ(accessible->childCount(), 0) << "the shown card is not an element of its own";

  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&chart, &leave);
  EXPECT_FALSE(card.isVisible());
}

}  // namespace
}  // namespace quorrel
