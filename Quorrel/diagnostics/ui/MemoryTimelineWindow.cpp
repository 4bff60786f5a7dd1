/*
 * Builds the window around a single view that fills it and holds the view model for as long as the
 * window lives. Closing ends the model's observation and then lets Qt hide the window.
 */
#include "Quorrel/diagnostics/ui/MemoryTimelineWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "Quorrel/diagnostics/ui/MemoryTimelineView.h"
#include "Quorrel/widgets/ui/WindowPlacement.h"

namespace quorrel {

// `view_` is built from `viewModel_`, not the moved-from parameter, so `viewModel_` must stay
// declared first in the class.
MemoryTimelineWindow::MemoryTimelineWindow(std::shared_ptr<MemoryTimelineWindowViewModel> viewModel,
                                           std::function<void()> openHelp)
    : viewModel_(std::move(viewModel)), view_(new MemoryTimelineView(*viewModel_, std::move(openHelp), this)) {
  setObjectName(QStringLiteral("memoryTimelineWindow"));
  const std::string_view title = MemoryTimelineWindowViewModel::windowTitle;
  setWindowTitle(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  setMinimumSize(840, 640);
  resize(1120, 780);
  // With no primary screen the window keeps the position Qt gives it.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame(QPoint(0, 0), size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

void MemoryTimelineWindow::bringToFront() { bringWindowToFront(*this); }

void MemoryTimelineWindow::closeWindow() { close(); }

void MemoryTimelineWindow::closeEvent(QCloseEvent* event) {
  viewModel_->stopObservingController();
  event->accept();
}

}  // namespace quorrel
