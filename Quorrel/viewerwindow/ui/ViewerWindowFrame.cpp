/*
 * Restores a viewer window's frame from a store and writes it back as the window moves or resizes.
 * Applying passes the store, the root path, a centred default frame and the screen's available
 * area to the placement, then sets the minimum size and frame it returns. The tracker watches the
 * window's events and saves on Move and Resize. Stored rectangles include the decorations, while
 * Qt resizes by content, so the two are converted on the way in.
 */
#include "Quorrel/viewerwindow/ui/ViewerWindowFrame.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "Quorrel/viewerwindow/ViewerWindowPlacement.h"

namespace quorrel {
namespace {

WindowRect viewerWindowRect(const QRect& rect) {
  return {static_cast<double>(rect.x()), static_cast<double>(rect.y()), static_cast<double>(rect.width()),
          static_cast<double>(rect.height())};
}

// The window's screen, else the primary one; null on a system without screens.
QScreen* viewerWindowScreen(const QWidget& window) {
  QScreen* screen = window.screen();
  return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

// The decorations around the content: the frame's size less the content's.
QSize viewerWindowDecorations(const QWidget& window) {
  return window.frameGeometry().size() - window.geometry().size();
}

void setViewerWindowFrame(QWidget& window, WindowRect frame) {
  const QSize decorations = viewerWindowDecorations(window);
  // Wayland does not let a client place its own windows, so only the size is applied there.
  if (QGuiApplication::platformName() != QLatin1String("wayland")) {
    window.move(qRound(frame.x), qRound(frame.y));
  }
  // QWidget::resize takes the content size: a frame 1000 wide with decorations of 2 resizes to
  // 998.
  window.resize(qRound(frame.width) - decorations.width(), qRound(frame.height) - decorations.height());
}

}  // namespace

void applyViewerWindowFrame(QWidget& window, std::string_view rootPath, const ViewerWindowFrameStore& store) {
  const QScreen* screen = viewerWindowScreen(window);
  const QSize decorations = viewerWindowDecorations(window);
  QRect centred(0, 0, qRound(ViewerWindowPlacement::defaultContentWidth) + decorations.width(),
                qRound(ViewerWindowPlacement::defaultContentHeight) + decorations.height());
  // Stays empty without a screen; the default frame then stays at the origin.
  std::optional<WindowRect> visible;
  if (screen != nullptr) {
    centred.moveCenter(screen->availableGeometry().center());
    visible = viewerWindowRect(screen->availableGeometry());
  }
  const ViewerWindowPlacement placement =
      ViewerWindowPlacement::place(store, rootPath, viewerWindowRect(centred), visible);
  if (placement.minimumSize) {
    // Set before the frame, so the resize below is already held to this minimum.
    window.setMinimumSize(qRound(placement.minimumSize->width), qRound(placement.minimumSize->height));
  }
  setViewerWindowFrame(window, placement.frame);
}

void saveViewerWindowFrame(const QWidget& window, std::string_view rootPath, const ViewerWindowFrameStore& store) {
  store.saveFrame(viewerWindowRect(window.frameGeometry()), rootPath);
}

// The window is the parent and deletes the tracker, so `window_` needs no owner here.
ViewerWindowFrameTracker::ViewerWindowFrameTracker(QWidget& window, std::string rootPath, ViewerWindowFrameStore store)
    : QObject(&window), window_(window), rootPath_(std::move(rootPath)), store_(std::move(store)) {
  window.installEventFilter(this);
}

bool ViewerWindowFrameTracker::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &window_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
    saveViewerWindowFrame(window_, rootPath_, store_);
  }
  // False lets the window handle the event as usual.
  return false;
}

}  // namespace quorrel
