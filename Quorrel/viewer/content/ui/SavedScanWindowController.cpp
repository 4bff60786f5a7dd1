/*
 * Puts an imported saved scan on screen. The constructor builds the model, the render requests, a
 * bare window and the command actions, but no content. The first showWindow or bringToFront starts
 * a chain of main queue turns, in which continueMaking posts makeNextPart and that posts the next,
 * until the content is laid out and the window can show. closed_ is the shared end state, set by
 * the window's Close event or by the destructor; after it, shows, building turns and commands do
 * nothing.
 */
#include "Quorrel/viewer/content/ui/SavedScanWindowController.h"

#include <QEvent>

#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/viewer/content/ui/ViewerRootView.h"
#include "Quorrel/viewer/content/ui/ViewerToolbarView.h"
#include "Quorrel/widgets/ui/MenuItemText.h"
#include "Quorrel/widgets/ui/WindowPlacement.h"
#include "platform/dispatch/ComputeExecutor.h"
#include "platform/format/DisplayText.h"

namespace quorrel {
namespace {

// Starts from empty factories and copies one slot over, so the other kinds stay without a factory
// whatever the caller supplied.
ViewerAuxiliaryWindows::Factories savedScanAuxiliaryWindows(const ViewerAuxiliaryWindows::Factories& all) {
  ViewerAuxiliaryWindows::Factories kept;
  const auto filter = static_cast<std::size_t>(ViewerAuxiliaryWindowKind::investigationFilter);
  kept[filter] = all[filter];
  return kept;
}

}  // namespace

QString SavedScanWindowController::title(const std::string& sourceLabel) {
  return QStringLiteral("Quorrel Saved Scan — ") + QString::fromStdString(displayedName(sourceLabel));
}

// services_ is declared before auxiliaryWindows_ and so is filled first; the second initialiser
// reads the member, as the parameter has been moved from by then.
SavedScanWindowController::SavedScanWindowController(Services services, PreparedSavedScanImport prepared)
    : services_(std::move(services)), auxiliaryWindows_(savedScanAuxiliaryWindows(services_.auxiliaryWindows)) {
  services_.slotFactories.volumeRail = nullptr;
  const std::string label = prepared.imported.document().sourceRoot.label;
  model_ = ViewerViewModel::makeForImportedSavedScan(
      {.mainQueue = services_.mainQueue,
       .clock = services_.clock,
       .settings = services_.settings,
       .notifications = services_.notifications},
      prepared.imported, std::move(prepared.snapshot),
      services_.investigationFilterStore ? services_.investigationFilterStore
                                         : std::make_shared<InvestigationFilterStore>());
  requests_ = &ViewerRenderRequests::attach(*model_,
                                            {.mainQueue = services_.mainQueue,
                                             .workers = ComputeExecutor::shared(),
                                             .disposal = ComputeExecutor::shared(),
                                             .clock = services_.clock,
                                             .settings = services_.settings,
                                             .currentDate = currentTimestamp},
                                            std::make_shared<const VisualizationRenderEngine>());
  window_ = new QWidget(nullptr, Qt::Window);
  // Closing only hides the window: it and its content live on until the destructor deletes them.
  window_->setAttribute(Qt::WA_DeleteOnClose, false);
  window_->setObjectName(QStringLiteral("saved-scan.window"));
  window_->setWindowTitle(title(label));
  window_->setMinimumSize(minimumWidth, minimumHeight);
  window_->resize(contentWidth, contentHeight);
  centreOnScreen(*window_);
  window_->installEventFilter(this);
  makeCommandActions();
  // The decoded document's hundreds of thousands of records are freed off the main queue: the
  // window needs only the tree built from them.
  ComputeExecutor::shared().post([spent = std::move(prepared.imported)] {});
}

// A controller dropped while its window is open stops the model and closes the auxiliary windows
// here, without calling onWindowWillClose_.
SavedScanWindowController::~SavedScanWindowController() {
  if (!closed_) {
    closed_ = true;
    auxiliaryWindows_.closeAll();
    model_->stop();
  }
  // The window has no parent to delete it. Doing so in the body takes the content down while the
  // model, requests and commands it uses still exist.
  delete window_.data();
}

void SavedScanWindowController::makeCommandActions() {
  ViewerCommands::Environment environment;
  environment.settings = services_.settings;
  environment.notifications = &services_.notifications;
  environment.windows = &auxiliaryWindows_;
  commands_ = std::make_unique<ViewerCommands>(model_, std::move(environment));
  // Each action sits at its command's number, which action() and refreshCommandStates rely on, so
  // the enum's values must run from 0 without gaps.
  for (std::size_t index = 0; index < viewerCommandCount; ++index) {
    const auto command = static_cast<ViewerCommand>(index);
    const ViewerCommandLabel label = viewerCommandLabel(command);
    auto* action = new QAction(menuItemText(label.title), this);
    action->setShortcut(QKeySequence(QString::fromUtf8(label.shortcut.data(), static_cast<qsizetype>(label.shortcut.size())),
                                     QKeySequence::PortableText));
    connect(action, &QAction::triggered, this, [this, command] {
      if (!closed_) {
        commands_->perform(command);
      }
    });
    actions_[index] = action;
  }
  refreshCommandStates();
}

// An empty `checked` means the command is no toggle. Once closed_ is set, a call here disables
// every action whatever the command's own state says.
void SavedScanWindowController::refreshCommandStates() {
  for (std::size_t index = 0; index < viewerCommandCount; ++index) {
    const ViewerCommandState state = commands_->state(static_cast<ViewerCommand>(index));
    actions_[index]->setEnabled(state.enabled && !closed_);
    actions_[index]->setCheckable(state.checked.has_value());
    actions_[index]->setChecked(state.checked.value_or(false));
    actions_[index]->setVisible(!state.hidden);
  }
}

void SavedScanWindowController::showWindow() {
  if (closed_ || !window_) {
    return;
  }
  // The layout comes last, so a window without one is unfinished. While making_ is set a further
  // call queues nothing, or two chains of turns would build the same content.
  if (content_ == nullptr || window_->layout() == nullptr || making_) {
    if (!making_) {
      making_ = true;
      continueMaking();
    }
    return;
  }
  window_->show();
  if (!services_.underTestHarness) {
    window_->raise();
  }
}

void SavedScanWindowController::continueMaking() {
  // The controller may be destroyed before the turn comes; the QPointer is then null and the chain
  // ends.
  services_.mainQueue.post([alive = QPointer(this)] {
    if (SavedScanWindowController* self = alive.data()) {
      self->makeNextPart();
    }
  });
}

// Does one step per turn: the root view, then its parts until content_->makeNextPart() returns
// true, then the layout, then the show. That call is repeated on the turns after the last part, so
// it must go on returning true.
void SavedScanWindowController::makeNextPart() {
  if (closed_ || !window_) {
    return;
  }
  if (content_ == nullptr) {
    makeContent();
    continueMaking();
  } else if (!content_->makeNextPart()) {
    continueMaking();
  } else if (window_->layout() == nullptr) {
    layOutContent();
    continueMaking();
  } else {
    // Cleared before the show, since showWindow and bringToFront both take a set making_ as a
    // window not yet ready.
    making_ = false;
    if (std::exchange(bringsToFrontWhenMade_, false)) {
      bringToFront();
    } else {
      showWindow();
    }
  }
}

void SavedScanWindowController::makeContent() {
  ViewerToolbarHandlers handlers;
  if (commands_->isAvailable(ViewerCommand::searchAndFilter)) {
    handlers.onShowInvestigationFilter = [this] { commands_->perform(ViewerCommand::searchAndFilter); };
  }
  content_ = new ViewerRootView(model_, services_.slotFactories, requests_, services_.settings,
                                {services_.clock, services_.mainQueue, services_.notifications},
                                SettingsStore::heatmapVisualizationEnabled(*services_.settings), std::move(handlers),
                                &services_.clock, window_, ViewerRootView::Making::inParts);
}

void SavedScanWindowController::layOutContent() {
  content_->layOutIn(*window_, services_.makeMenuBar ? services_.makeMenuBar(*this) : nullptr);
}

void SavedScanWindowController::bringToFront() {
  showWindow();
  // The request is remembered and carried out by the last building turn, which calls this method
  // again.
  if (making_) {
    bringsToFrontWhenMade_ = true;
    return;
  }
  if (!window_ || closed_) {
    return;
  }
  unminimize(*window_);
  if (!services_.underTestHarness) {
    window_->activateWindow();
  }
}

void SavedScanWindowController::closeWindow() {
  if (window_) {
    window_->close();
  }
}

// Only observes: the base's result lets the Close event go on to the window. closeWindow ends here
// too, through the event that close() sends.
bool SavedScanWindowController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Close) {
    windowClosed();
  }
  return QObject::eventFilter(watched, event);
}

void SavedScanWindowController::windowClosed() {
  if (closed_) {
    return;
  }
  // Set before refreshCommandStates, which reads it to turn the actions off, and before the
  // callback, so a second Close event returns above.
  closed_ = true;
  model_->stop();
  auxiliaryWindows_.closeAll();
  refreshCommandStates();
  // The exchange empties the member first, so the callback runs at most once.
  if (auto closed = std::exchange(onWindowWillClose_, nullptr)) {
    closed();
  }
}

}  // namespace quorrel
