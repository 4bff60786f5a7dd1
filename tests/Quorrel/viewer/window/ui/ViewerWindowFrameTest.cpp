/*
 * Checks that a window's frame survives being stored and applied again, using real widgets on the
 * primary screen and a store opened on test-specific user defaults. Applying places the window and
 * records its frame at once; saving records whatever frame it has later. The tests alternate the
 * two under one path and compare outer frames, first for a window that was moved and resized, then
 * over repeated openings where any drift would add up.
 */
#include "Quorrel/viewer/window/ui/ViewerWindowFrame.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <optional>
#include <gtest/gtest.h>

#include "Quorrel/viewer/window/ViewerWindowPlacement.h"
#include "tests/Quorrel/OffscreenApplication.h"

namespace quorrel {
namespace {

// Uses frameGeometry rather than geometry, so the title bar and borders count once the window has
// them. The integer pixels widen to double exactly, which lets the tests compare rectangles for
// equality.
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
    // The minimum is 1100 by 660, capped by the available screen. A screen of 800 by 600 would
    // therefore give 800 by 600.
    EXPECT_EQ(window.minimumSize(), QSize(std::min(available.width(), 1100), std::min(available.height(), 660)));
    EXPECT_EQ(store.storedFrame("/data"), frameOf(window)) << "remembered at placement";
    window.show();
    // Without lowering the minimum first, Qt would clamp the resize to half the screen back up to
    // it.
    window.setMinimumSize(1, 1);
    window.resize(available.width() / 2, available.height() / 2);
    window.move(available.x() + 30, available.y() + 20);
    QApplication::processEvents();
    saveViewerWindowFrame(window, "/data", store);  // as its controller does on a move, a resize and the close
    EXPECT_EQ(store.storedFrame("/data"), frameOf(window)) << "remembered as it is";
    window.close();
  }
  const WindowRect remembered = *store.storedFrame("/data");
  QWidget reopened;
  // The trailing slash is deliberate: "/data/" has to find the frame saved under "/data".
  applyViewerWindowFrame(reopened, "/data/", store);
  // Read only after the frame was applied, because applying is what sets the minimum size that the
  // fit depends on.
  const auto minimum = ViewerWindowPlacement::Size{double(reopened.minimumWidth()), double(reopened.minimumHeight())};
  const WindowRect screen{double(available.x()), double(available.y()), double(available.width()),
                          double(available.height())};
  EXPECT_EQ(frameOf(reopened), ViewerWindowPlacement::fit(remembered, screen, minimum));
}

// Shown windows have decorations here as on a desktop (the offscreen platform frames them too), so
// each reopening must give back exactly the frame that was saved: no growth by the title bar.
TEST(ViewerWindowFrame, ShownWindowsReopenAtTheFrameSavedNotAtItPlusTheirDecorations) {
  ensureOffscreenApplication();
  ViewerWindowFrameStore store{UserDefaults::open("viewer-window-frame-round-trip-test", {})};
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  const auto openShown = [&store](QWidget& window) {
    applyViewerWindowFrame(window, "/data", store);
    window.show();
    QApplication::processEvents();
    saveViewerWindowFrame(window, "/data", store);  // as its controller does once the desktop framed it
  };
  // Round 0 sets the reference and the later rounds must equal it, so a title bar added at each
  // opening would show up by round 1.
  std::optional<WindowRect> first;
  for (int round = 0; round < 3; ++round) {
    QWidget window;
    openShown(window);
    // Fatal, because without decorations the outer and inner sizes agree and the rest of the round
    // would prove nothing.
    ASSERT_NE(window.frameGeometry().size(), window.geometry().size()) << "decorations are known once shown";
    EXPECT_TRUE(available.contains(window.frameGeometry()))
        << "round " << round << ": " << window.frameGeometry().x() << "," << window.frameGeometry().y() << " "
        << window.frameGeometry().width() << "x" << window.frameGeometry().height() << " in " << available.width()
        << "x" << available.height();
    if (!first) {
      first = frameOf(window);
    }
    EXPECT_EQ(frameOf(window), *first) << "round " << round;
    EXPECT_EQ(store.storedFrame("/data"), *first) << "round " << round;
    window.close();
  }
  const WindowRect saved{double(available.x()), double(available.y() + 20), double(available.width()),
                         double(available.height() - 40)};
  // Written straight to the store, not taken from a window. It spans the full width and leaves 20
  // pixels free above and below.
  store.saveFrame(saved, "/data");
  QWidget window;
  openShown(window);
  EXPECT_EQ(frameOf(window), saved) << "a saved frame is the whole window, title bar included";
}

}  // namespace
}  // namespace quorrel
