#include "Quorrel/duplicates/ui/DuplicateAnalysisWindowController.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <sstream>

#include "Quorrel/duplicates/ui/DuplicateAnalysisView.h"
#include "Quorrel/widgets/ui/WindowPlacement.h"
#include "platform/format/DisplayText.h"

namespace quorrel {

DuplicateAnalysisWindowController::DuplicateAnalysisWindowController(
    Services services, std::string rootPath, std::shared_ptr<DuplicateAnalysisViewerLink> viewerLink)
    : rootPath_(std::move(rootPath)), viewerLink_(std::move(viewerLink)),
      defaults_(std::move(services.defaults)),
      underTestHarness_(services.underTestHarness) {
  model_ = DuplicateAnalysisViewModel::make(
      {.mainQueue = services.mainQueue, .host = std::move(services.host), .metadataReader = services.metadataReader},
      rootPath_, viewerLink_);
  window_ = new QWidget(nullptr, Qt::Window);
  window_->setObjectName(QStringLiteral("duplicates.window"));
  window_->setWindowTitle(QStringLiteral("Verified Duplicates \u2014 ") + QString::fromStdString(displayedName(rootPath_)));
  window_->setMinimumSize(minimumSize);
  auto* layout = new QVBoxLayout(window_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new DuplicateAnalysisView(model_, window_));
  placeWindow();
  window_->installEventFilter(this);
}

DuplicateAnalysisWindowController::~DuplicateAnalysisWindowController() { delete window_.data(); }

void DuplicateAnalysisWindowController::placeWindow() {
  // Read once, as saveFrame does: each use of the weak pointer may read null.
  QWidget* const window = window_.data();
  if (window == nullptr) {
    return;
  }
  const std::optional<std::string> saved = defaults_ ? defaults_->stringValue(frameKey) : std::nullopt;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  if (saved && (std::istringstream(*saved) >> x >> y >> width >> height)) {
    window->resize(std::max(width, minimumSize.width()), std::max(height, minimumSize.height()));
    // A frame kept on a screen that has gone or shrunk comes back inside the screen at hand.
    const QScreen* screen = QGuiApplication::screenAt(QPoint(x, y) + QPoint(width / 2, height / 2));
    screen = screen != nullptr ? screen : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
      const QRect area = screen->availableGeometry();
      x = std::clamp(x, area.left(), std::max(area.left(), area.right() + 1 - window->width()));
      y = std::clamp(y, area.top(), std::max(area.top(), area.bottom() + 1 - window->height()));
    }
    window->move(x, y);
    return;
  }
  window->resize(contentSize);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect available = screen->availableGeometry();
    window->move(available.center() - QPoint(contentSize.width() / 2, contentSize.height() / 2));
  }
}

void DuplicateAnalysisWindowController::saveFrame() {
  const QWidget* window = window_.data();
  if (defaults_ && window != nullptr) {
    // The origin move() takes back (the frame's, title bar included) and the size resize() does:
    // the content's origin would put the window a title bar lower at each opening.
    const QPoint origin = window->pos();
    const QSize size = window->size();
    defaults_->set(frameKey, std::to_string(origin.x()) + " " + std::to_string(origin.y()) + " " +
                                 std::to_string(size.width()) + " " + std::to_string(size.height()));
  }
}

void DuplicateAnalysisWindowController::bringToFront() {
  if (!window_ || closed_) {
    return;
  }
  unminimize(*window_);
  window_->show();
  if (!underTestHarness_) {
    window_->raise();
    window_->activateWindow();
  }
}

void DuplicateAnalysisWindowController::closeWindow() {
  if (window_) {
    window_->close();
  }
}

bool DuplicateAnalysisWindowController::eventFilter(QObject* watched, QEvent* event) {
  const QWidget* window = window_.data();
  if (window != nullptr && watched == window &&
      (event->type() == QEvent::Move || event->type() == QEvent::Resize) && window->isVisible()) {
    // The placement could only count the content's height; once the window manager has framed
    // the window, a title bar that pushed its bottom off the screen is taken back, once.
    if (!frameFitted_ && window->frameGeometry() != window->geometry()) {
      frameFitted_ = true;
      if (keepFrameOnScreen(*window_)) {
        return QObject::eventFilter(watched, event);
      }
    }
    saveFrame();
  }
  if (watched == window_ && event->type() == QEvent::Close && !closed_) {
    closed_ = true;
    saveFrame();
    if (auto closed = std::exchange(onWindowWillClose_, nullptr)) {
      closed();
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace quorrel
