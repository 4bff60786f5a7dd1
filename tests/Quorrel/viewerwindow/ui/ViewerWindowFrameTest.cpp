/*
 * Follows a viewer window's frame through a store keyed by root path. Placing the window writes
 * its first frame, a tracker writes later moves and resizes, and a second window for the same root
 * is then fitted from what was stored.
 */
#include "Quorrel/viewerwindow/ui/ViewerWindowFrame.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include "Quorrel/viewerwindow/ViewerWindowPlacement.h"
#include "tests/Quorrel/OffscreenApplication.h"

namespace quorrel {
namespace {

WindowRect frameOf(const QWidget& window) {
  const QRect frame = window.frameGeometry();
  return {double(frame.x()), double(frame.y()), double(frame.width()), double(frame.height())};
}

TEST(ViewerWindowFrame, AWindowMovedResizedAndClosedReopensAtItsFrameFittedToTheScreen) {
  ensureOffscreenApplication();
  ViewerWindowFrameStore store{UserDefaults::open("viewer-window-frame-test", {})};
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  {
    QWidget window;
    applyViewerWindowFrame(window, "/data", store);
    // The minimum is 1100 by 660 unless the screen is smaller: an area of 800 by 800 gives 800 by
    // 660.
    EXPECT_EQ(window.minimumSize(), QSize(std::min(available.width(), 1100), std::min(available.height(), 660)));
    EXPECT_EQ(store.storedFrame("/data"), frameOf(window)) << "remembered at placement";
    new ViewerWindowFrameTracker(window, "/data", store);
    window.show();
    // Qt holds a resize to the minimum size, so the limit is lowered first to let the window
    // shrink to half the screen.
    window.setMinimumSize(1, 1);
    window.resize(available.width() / 2, available.height() / 2);
    window.move(available.x() + 30, available.y() + 20);
    QApplication::processEvents();
    EXPECT_EQ(store.storedFrame("/data"), frameOf(window)) << "remembered on every move and resize";
    window.close();
  }
  const WindowRect remembered = *store.storedFrame("/data");
  QWidget reopened;
  // The trailing slash must still find the frame stored under "/data".
  applyViewerWindowFrame(reopened, "/data/", store);
  const auto minimum = ViewerWindowPlacement::Size{double(reopened.minimumWidth()), double(reopened.minimumHeight())};
  const WindowRect screen{double(available.x()), double(available.y()), double(available.width()),
                          double(available.height())};
  EXPECT_EQ(frameOf(reopened), ViewerWindowPlacement::fit(remembered, screen, minimum));
}

}  // namespace
}  // namespace quorrel
