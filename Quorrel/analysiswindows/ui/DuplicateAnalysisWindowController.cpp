/*
 * Shows one centred label in a top-level window and keeps its text matched to whether the link has
 * a viewer. Link announcements lead to a deferred read of the link, while the Close event, caught
 * by an event filter, ends the subscription and runs the close handler. A closed window is not
 * shown again.
 */
#include "Quorrel/analysiswindows/ui/DuplicateAnalysisWindowController.h"

#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace quorrel {

DuplicateAnalysisWindowController::DuplicateAnalysisWindowController(
    std::string rootPath, std::shared_ptr<DuplicateAnalysisViewerLink> viewerLink)
    : rootPath_(std::move(rootPath)), viewerLink_(std::move(viewerLink)) {
  window_ = new QWidget(nullptr, Qt::Window);
  window_->setObjectName(QStringLiteral("duplicates.window"));
  window_->setWindowTitle(QStringLiteral("Verified Duplicates — ") + QString::fromStdString(rootPath_));
  window_->resize(920, 640);
  state_ = new QLabel(window_);
  state_->setObjectName(QStringLiteral("duplicates.viewer-link"));
  state_->setAlignment(Qt::AlignCenter);
  state_->setWordWrap(true);
  auto* layout = new QVBoxLayout(window_);
  layout->addWidget(state_);
  window_->installEventFilter(this);
  showLinkState();
  // The link announces before it changes: read it on the next turn.
  linkChanges_ = viewerLink_->objectWillChange.subscribe([this] {
    if (!refreshPending_) {
      refreshPending_ = true;
      // Five announcements in one turn queue one read. The flag drops before the read, so a later
      // announcement queues a fresh one, and `this` as context cancels the read if the controller
      // is destroyed first.
      QTimer::singleShot(0, this, [this] {
        refreshPending_ = false;
        showLinkState();
      });
    }
  });
}

// The window has no parent to delete it; the QPointer is null if it is already gone.
DuplicateAnalysisWindowController::~DuplicateAnalysisWindowController() { delete window_.data(); }

void DuplicateAnalysisWindowController::showLinkState() {
  const std::string_view text = viewerLink_->viewer() ? viewerText : noViewerText;
  state_->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void DuplicateAnalysisWindowController::bringToFront() {
  if (!window_ || closed_) {
    return;
  }
  showLinkState();
  window_->show();
  window_->raise();
  window_->activateWindow();
}

void DuplicateAnalysisWindowController::closeWindow() {
  if (window_) {
    window_->close();
  }
}

bool DuplicateAnalysisWindowController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Close && !closed_) {
    closed_ = true;
    linkChanges_ = ObservationToken();
    // The handler is moved out before it runs, so the member is already empty during the call.
    if (auto closed = std::exchange(onWindowWillClose_, nullptr)) {
      closed();
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace quorrel
