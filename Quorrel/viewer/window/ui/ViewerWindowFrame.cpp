#include "Quorrel/viewer/window/ui/ViewerWindowFrame.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "Quorrel/viewer/window/ViewerWindowPlacement.h"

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

// The minimum and the frame are the whole window's, as the placement chose them; Qt sizes content.
void setViewerWindowFrame(QWidget& window, WindowRect frame, std::optional<ViewerWindowPlacement::Size> minimum,
                          QSize decorations) {
  if (minimum) {
    window.setMinimumSize(std::max(0, qRound(minimum->width) - decorations.width()),
                          std::max(0, qRound(minimum->height) - decorations.height()));
  }
  if (QGuiApplication::platformName() != QLatin1String("wayland")) {
    window.move(qRound(frame.x), qRound(frame.y));
  }
  window.resize(qRound(frame.width) - decorations.width(), qRound(frame.height) - decorations.height());
}

// The frame a placed window should have once its decorations are known.
using ViewerWindowFrameFor = std::function<WindowRect(QSize decorations)>;

// A window's decorations are unknown until the desktop has framed it (Qt reports none before), so
// the size set before the first show counts the title bar and borders as content. When they become
// known, this sets the placed frame once more with them, so the window is the frame it was given,
// not that frame plus its decorations, and it grows no more at each save and restore.
class ViewerWindowFrameFitter : public QObject {
 public:
  ViewerWindowFrameFitter(QWidget& window, std::optional<ViewerWindowPlacement::Size> minimum, QSize decorations,
                          ViewerWindowFrameFor frameFor)
      : QObject(&window),
        window_(window),
        minimum_(minimum),
        decorations_(decorations),
        frameFor_(std::move(frameFor)) {
    window.installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (watched != &window_ || (type != QEvent::Show && type != QEvent::Move && type != QEvent::Resize)) {
      return false;
    }
    if (const QSize now = viewerWindowDecorations(window_); now != decorations_) {
      window_.removeEventFilter(this);
      deleteLater();
      setViewerWindowFrame(window_, frameFor_(now), minimum_, now);
    }
    return false;
  }

 private:
  QWidget& window_;
  std::optional<ViewerWindowPlacement::Size> minimum_;
  QSize decorations_;
  ViewerWindowFrameFor frameFor_;
};

}  // namespace

void applyViewerWindowFrame(QWidget& window, std::string_view rootPath, const ViewerWindowFrameStore& store) {
  const QScreen* screen = viewerWindowScreen(window);
  const std::optional<WindowRect> visible =
      screen != nullptr ? std::optional(viewerWindowRect(screen->availableGeometry())) : std::nullopt;
  // The default content size, centred with the given decorations around it.
  const auto centred = [visible](QSize decorations) {
    const double width = ViewerWindowPlacement::defaultContentWidth + decorations.width();
    const double height = ViewerWindowPlacement::defaultContentHeight + decorations.height();
    const WindowRect area = visible.value_or(WindowRect{0, 0, width, height});
    return WindowRect{std::round(area.x + (area.width - width) / 2), std::round(area.y + (area.height - height) / 2),
                      width, height};
  };
  const QSize decorations = viewerWindowDecorations(window);
  const ViewerWindowPlacement placement = ViewerWindowPlacement::place(store, rootPath, centred(decorations), visible);
  setViewerWindowFrame(window, placement.frame, placement.minimumSize, decorations);
  if (window.isVisible()) {
    return;
  }
  new ViewerWindowFrameFitter(window, placement.minimumSize, decorations, [placement, centred, visible](QSize known) {
    if (!placement.centredDefault || !visible || !placement.minimumSize) {
      return placement.frame;
    }
    return ViewerWindowPlacement::fit(centred(known), *visible, *placement.minimumSize);
  });
}

void saveViewerWindowFrame(const QWidget& window, std::string_view rootPath, const ViewerWindowFrameStore& store) {
  store.saveFrame(viewerWindowRect(window.frameGeometry()), rootPath);
}

}  // namespace quorrel
