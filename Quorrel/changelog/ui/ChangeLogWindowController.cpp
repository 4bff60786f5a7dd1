/*
 * Builds one viewer's change log window around a ChangeLogView and turns what the view reports
 * into navigation in the viewer's model or a call to the preview function. The controller filters
 * events at two levels: on its own window from construction on, to notice a close, and on the
 * whole application from present() until a close, to catch Space. A selection change stores a
 * path, and a later Space press reads it. The factory at the end supplies the separate handler for
 * activated rows.
 */
#include "Quorrel/changelog/ui/ChangeLogWindowController.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "Quorrel/changelog/ui/ChangeLogView.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "Quorrel/viewer/window/ui/ResponderTakesListKeys.h"
#include "Quorrel/widgets/ui/WindowPlacement.h"
#include "platform/format/DisplayText.h"

namespace quorrel {

ChangeLogWindowController::ChangeLogWindowController(ViewerViewModel& model, const std::string& rootPath,
                                                     std::function<void(const ViewerChangeLogEntry&)> onSelect,
                                                     std::function<void(const std::string& path)> preview)
    : model_(model), preview_(std::move(preview)) {
  window_ = new QWidget(nullptr, Qt::Window);
  window_->setObjectName(QStringLiteral("changes.window"));
  // Closing must only hide the window, since window_ and view_ are used again when present() shows
  // it next.
  window_->setAttribute(Qt::WA_DeleteOnClose, false);
  window_->setWindowTitle(QStringLiteral("Changes \u2014 ") + QString::fromStdString(displayedName(rootPath)));
  view_ = new ChangeLogView(model_,
                            {.select = std::move(onSelect),
                             .selectionChanged =
                                 [this](const std::optional<ViewerChangeLogEntry>& entry) { selectionChanged(entry); },
                             .quickLook = [this](const std::string& path) { preview_(path); }},
                            window_);
  auto* layout = new QVBoxLayout(window_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  window_->setMinimumSize(minimumWidth, minimumHeight);
  window_->resize(contentWidth, contentHeight);
  window_->installEventFilter(this);
}

// The window has no parent, so it is deleted here and takes its child view with it. Should it be
// gone already, the QPointer reads null and the delete does nothing.
ChangeLogWindowController::~ChangeLogWindowController() {
  removeQuickLookKeyMonitor();
  delete window_.data();
}

void ChangeLogWindowController::present(const std::optional<std::string>&) {
  installQuickLookKeyMonitor();
  bringWindowToFront(*window_);
}

// The close event this sends reaches eventFilter(), which stops the key watching, so closing from
// code and closing by the user take the same path.
void ChangeLogWindowController::close() {
  window_->close();
}

void ChangeLogWindowController::installQuickLookKeyMonitor() {
  if (!monitorInstalled_) {
    qApp->installEventFilter(this);
    monitorInstalled_ = true;
  }
}

void ChangeLogWindowController::removeQuickLookKeyMonitor() {
  if (monitorInstalled_) {
    qApp->removeEventFilter(this);
    monitorInstalled_ = false;
  }
}

// An empty selection clears the path, which makes Space pass through again.
void ChangeLogWindowController::selectionChanged(const std::optional<ViewerChangeLogEntry>& entry) {
  previewSelection_->path = entry ? std::optional(entry->fullPath) : std::nullopt;
  if (entry && entry->kind != FSDelta::Kind::removed) {
    model_.navigation().revealInFileBrowser(entry->fullPath, ViewerViewModel::SelectionHistoryPolicy::transient);
  }
}

// The application-wide filter also sees events sent to objects that are not widgets, such as the
// native window a key press reaches first. The cast drops those, and the window() comparison drops
// widgets of other windows.
bool ChangeLogWindowController::previewOnSpace(QObject* watched, const QKeyEvent& key) const {
  const auto* widget = qobject_cast<const QWidget*>(watched);
  if (widget == nullptr || widget->window() != window_ || key.key() != Qt::Key_Space) {
    return false;
  }
  // Only these four modifiers count; other flags, such as the keypad one, do not stop the preview.
  const auto held = key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  if (held != Qt::NoModifier || !previewSelection_->path) {
    return false;
  }
  const QWidget* focus = QApplication::focusWidget();
  return responderTakesListKeys(focus != nullptr ? focus : window_.data(), view_, false);
}

bool ChangeLogWindowController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Close) {
    removeQuickLookKeyMonitor();
  } else if (event->type() == QEvent::KeyPress && previewOnSpace(watched, *static_cast<QKeyEvent*>(event))) {
    // previewOnSpace() has just checked that the path is set. Returning true consumes the key, so
    // the focused list does not act on it as well.
    preview_(*previewSelection_->path);
    return true;
  }
  return QObject::eventFilter(watched, event);
}

// Each window gets its own copies of both callbacks, so the factory can run repeatedly. The select
// handler keeps a reference to the model, which must therefore outlive the window, and the model's
// rootPath must be set when the factory runs.
ViewerAuxiliaryWindows::Factory changeLogWindowFactory(std::function<void(const std::string& path)> preview,
                                                       std::function<void()> bringViewerToFront) {
  return [preview = std::move(preview),
          bringViewerToFront = std::move(bringViewerToFront)](ViewerViewModel& model) {
    // A change whose item is gone leads nowhere: the pick does nothing.
    auto onSelect = [&model, bringViewerToFront](const ViewerChangeLogEntry& entry) {
      if (entry.kind == FSDelta::Kind::removed || !model.node(entry.fullPath)) {
        return;
      }
      model.analytics().recordChangeLogSelection();
      model.navigation().revealInFileBrowser(entry.fullPath, ViewerViewModel::SelectionHistoryPolicy::committed);
      bringViewerToFront();
    };
    return std::make_unique<ChangeLogWindowController>(model, *model.rootPath, std::move(onSelect), preview);
  };
}

}  // namespace quorrel
