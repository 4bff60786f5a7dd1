/*
 * Keeps the inspector window in step with the viewer model. Changes in the model lead to
 * synchronize(), which turns the current selection into a request for the loader; the loader's
 * state changes lead to render(), which hands the state to the host view. Button presses come back
 * through perform() to the router's handlers. isActive_ gates the first half: present() sets it
 * and deactivate() clears it, so a closed inspector starts no loads while its model subscriptions
 * stay in place.
 */
#include "Quorrel/viewer/browsers/ui/ItemInspectorWindowController.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QEvent>
#include <QMessageBox>
#include <QUrl>
#include <QVBoxLayout>

#include "Quorrel/coverageviews/SecondaryCompletenessSurface.h"
#include "Quorrel/preferences/PreferenceSession.h"
#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/viewer/layoutjobs/render/VisualizationRenderEngine.h"
#include "Quorrel/widgets/ui/WindowPlacement.h"
#include "platform/fs/FilePath.h"
#include "platform/format/DisplayText.h"

namespace quorrel {

namespace {

// The viewer's treemap as the comparison reads it; none without a render.
std::optional<ItemInspectorVisibleTreemap> inspectorVisibleTreemap(const std::optional<ViewerTreemapRender>& handle) {
  const std::shared_ptr<const TreemapRender> render = ViewerRenderRequests::treemapRenderOf(handle);
  if (!render) {
    return std::nullopt;
  }
  ItemInspectorVisibleTreemap treemap{handle->key, render->interactionIndex.get(), {}};
  // A render without leaves still gives a treemap, with its leaf list left empty.
  if (render->leaves) {
    treemap.leaves = *render->leaves;
  }
  return treemap;
}

// Builds the function the loader calls to look up a node. It holds the actor weakly, so a waiting
// loader does not keep the volume alive, and the queue by reference, so the queue must outlive it.
ItemInspectorLoader::MetadataFetcher inspectorFetcher(std::weak_ptr<CoordinatedVolumeActor> weakActor,
                                                      Executor& mainQueue) {
  return [weakActor = std::move(weakActor), &mainQueue](std::string path, std::uint64_t version,
                                                        ItemInspectorLoader::LookupReply reply) {
    // Both paths answer through mainQueue: with an actor it is passed along, and without one an
    // empty lookup is posted, carrying the version that was asked for.
    if (const auto actor = weakActor.lock()) {
      actor->publishedNode(std::move(path), version, mainQueue, std::move(reply));
      return;
    }
    // A saved scan has no volume behind it: its items have no metadata record to show.
    mainQueue.post([reply = std::move(reply), version] { reply(FilesystemMetadataLookup{version, nullptr, {}}); });
  };
}

}  // namespace

ItemInspectorWindowController::ItemInspectorWindowController(std::shared_ptr<ViewerViewModel> model,
                                                             std::unique_ptr<ItemInspectorLoader> loader,
                                                             ItemInspectorActionRouter router, Providers providers,
                                                             NotificationCenter& notifications, Executor& mainQueue)
    : model_(std::move(model)),
      loader_(std::move(loader)),
      router_(std::move(router)),
      providers_(std::move(providers)),
      notifications_(notifications),
      mainQueue_(mainQueue) {
  window_ = new QWidget(nullptr, Qt::Window);
  window_->setObjectName(QStringLiteral("item-inspector.window"));
  window_->setWindowTitle(QString::fromStdString(windowTitle(*model_->rootPath)));
  window_->setMinimumSize(340, 480);
  window_->resize(420, 680);
  auto* layout = new QVBoxLayout(window_);
  layout->setContentsMargins(0, 0, 0, 0);
  host_ = new ItemInspectorHostView([this](const ItemInspectorActionDescriptor& action) { perform(action); }, window_);
  layout->addWidget(host_);
  // The filter is how the controller learns that the user closed the window, whichever way that
  // happened.
  window_->installEventFilter(this);
  loaderObservation_ = loader_->state.subscribe([this](const ItemInspectorLoader::State&) { render(); });
  observeModel();
  // Draws the loader's present state once, without relying on a later change to trigger it.
  render();
}

ItemInspectorWindowController::~ItemInspectorWindowController() {
  // The subscriptions go first because their callbacks capture this. Then the filter is removed
  // and the window deleted at once, which also destroys the host view and its handler that
  // captures this.
  loaderObservation_.reset();
  modelObservations_.clear();
  if (window_) {
    window_->removeEventFilter(this);
    delete window_.data();
  }
}

// Binds what the inspector windows share and returns a function that makes a controller for a
// given model. The two references are kept inside it, so the queue and the notification center
// must outlive it and the controllers it makes.
ItemInspectorWindowController::Factory ItemInspectorWindowController::factory(
    Executor& mainQueue, NotificationCenter& notifications, std::shared_ptr<QuickLookCoordinator> quickLook,
    bool includesCompression) {
  return [&mainQueue, &notifications, quickLook = std::move(quickLook), includesCompression](
             ViewerViewModel& model,
             UnreadableItemsEnvironmentActions unreadableItemsActions) -> std::unique_ptr<ViewerAuxiliaryWindow> {
    // The model must already be owned by a shared_ptr, as shared_from_this() below throws
    // otherwise. The submit handler keeps this weak pointer and drops a request once the model is
    // gone.
    const std::weak_ptr<ViewerViewModel> weakModel = model.weak_from_this();
    ItemInspectorActionRouter router{
        .copyPathHandler =
            [](const std::string& path) {
              QClipboard* clipboard = QApplication::clipboard();
              if (clipboard == nullptr) {
                // A false result here makes perform() show the failure sheet.
                return false;
              }
              clipboard->setText(QString::fromStdString(path));
              return true;
            },
        .openHandler =
            [](const std::string& path) {
              return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
            },
        .quickLookHandler =
            [quickLook](const std::string& path) {
              if (quickLook) {
                quickLook->preview(path);
              }
            },
        .submitHandler =
            [weakModel](ActionRequest request) {
              if (const auto owner = weakModel.lock()) {
                owner->fileActions().requestAction(std::move(request));
              }
            },
    };
    // Read-only mode is supplied as a function and so is asked for again on each synchronize(),
    // whereas includesCompression is fixed when the factory is made.
    return std::make_unique<ItemInspectorWindowController>(
        model.shared_from_this(), std::make_unique<ItemInspectorLoader>(inspectorFetcher(model.volumeActor, mainQueue)),
        std::move(router),
        Providers{.safeMode = [] { return isReadOnlyModeEnabled(); },
                  .includesCompression = [includesCompression] { return includesCompression; },
                  .unreadableItemsActions = std::move(unreadableItemsActions)},
        notifications, mainQueue);
  };
}

std::string ItemInspectorWindowController::windowTitle(std::string_view rootPath) {
  // The root directory has no last component to name it, so "/" stands for itself.
  const std::string name = rootPath == "/" ? std::string("/") : std::string(lastPathComponent(rootPath));
  return "Inspector \u2014 " + displayedName(name);
}

// Does nothing without a selection. The path argument is ignored, because the selection is read
// from the model. isActive_ must be set before synchronize(), which returns at once otherwise, and
// the window comes forward after the load has been requested.
void ItemInspectorWindowController::present(const std::optional<std::string>&) {
  if (!model_->navigation().selectedNodePath->has_value() || !window_) {
    return;
  }
  observeReadOnlyMode();
  isActive_ = true;
  synchronize(true);
  bringWindowToFront(*window_);
}

void ItemInspectorWindowController::close() {
  QWidget* window = window_.data();
  // A window that is not visible is not asked to close; the state is cleared directly instead.
  if (window == nullptr || !window->isVisible()) {
    deactivate();
    return;
  }
  window->close();  // the close event deactivates
}

bool ItemInspectorWindowController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Close) {
    deactivate();
  }
  // The close event is observed, not consumed, so the window still closes.
  return QObject::eventFilter(watched, event);
}

void ItemInspectorWindowController::observeReadOnlyMode() {
  // present() may run again while the window is open; this keeps it to one observer.
  if (safeModeObserver_) {
    return;
  }
  safeModeObserver_ = notifications_.addObserver(
      std::string(settings_notifications::safeModeChanged), mainQueue_,
      [weakSelf = std::weak_ptr<ItemInspectorWindowController*>(self_)](const Notification&) {
        // The notification is delivered through the queue, so it may arrive after the controller
        // is gone; the weak handle then fails to lock and nothing runs. A mode change forces the
        // reload, although the selection is the same.
        if (const auto self = weakSelf.lock()) {
          (*self)->synchronize(true);
        }
      });
}

// Undoes what present() set up: it stops further synchronizing, cancels a load under way and drops
// the read-only observer. Calling it twice does no harm to that state.
void ItemInspectorWindowController::deactivate() {
  isActive_ = false;
  loader_->cancel();
  safeModeObserver_.reset();
}

void ItemInspectorWindowController::observeModel() {
  const auto changed = [this](const auto&) { synchronize(false); };
  modelObservations_.push_back(model_->navigation().selectedNodePath.subscribe(changed));
  modelObservations_.push_back(model_->snapshotIndexVersion.subscribe(changed));
  modelObservations_.push_back(model_->changeLog().changeLog.subscribe(changed));
  modelObservations_.push_back(model_->deltaTreemap().observeDeltaTreemapState(changed));
  // Remembers the present key, so a first notification with the same render does not count as a
  // change.
  if (*model_->treemapRender) {
    lastTreemapKey_ = (*model_->treemapRender)->key;
  }
  modelObservations_.push_back(
      model_->treemapRender.subscribe([this](const std::optional<ViewerTreemapRender>& render) {
        std::optional<TreemapLayoutKey> key = render ? std::optional(render->key) : std::nullopt;
        // Compares keys, not renders, so a render published again under the same key causes no
        // work. Losing the render does count, since an empty optional differs from a key.
        if (key != lastTreemapKey_) {
          lastTreemapKey_ = std::move(key);
          synchronize(false);
        }
      }));
}

// Sends the loader one of three things: no selection, a selection whose node the model cannot
// find, or a full request. force is passed on to load(): present() and the read-only observer set
// it, ordinary model changes do not.
void ItemInspectorWindowController::synchronize(bool force) {
  if (!isActive_) {
    return;
  }
  const std::optional<std::string>& path = *model_->navigation().selectedNodePath;
  if (!path) {
    loader_->clearSelection();
    return;
  }
  const std::optional<IndexNodeView> node = model_->node(*path);
  if (!node) {
    loader_->markSelectionUnavailable();
    return;
  }
  // Gathers everything the loader needs into one value, read in a single pass so that path,
  // version, node and comparison describe the same moment.
  ItemInspectorSelection selection{
      .path = *path,
      .rootPath = *model_->rootPath,
      .publishedVersion = *model_->snapshotIndexVersion,
      .node = IndexNode(*node),
      .watchState = ItemInspectorWatchState::make(*path, *model_->changeLog().changeLog),
      .safeModeEnabled = providers_.safeMode(),
      .includesCompression = providers_.includesCompression(),
      .baselineComparison = ItemInspectorBaselineComparison::make(
          *path, inspectorVisibleTreemap(*model_->treemapRender), model_->deltaTreemap().deltaTreemapState()),
  };
  loader_->load(selection, force);
}

void ItemInspectorWindowController::render() {
  ItemInspectorHostView::Context context;
  // The host uses the context for Ready alone, so the coverage and completeness are not worked out
  // for placeholders.
  if (std::holds_alternative<ItemInspectorLoader::Ready>(*loader_->state)) {
    context.scanCoverage = model_->scanCoveragePresentation();
    context.completenessStatus = model_->secondaryCompletenessStatus(SecondaryCompletenessSurface::inspector);
    context.unreadableItemsActions = providers_.unreadableItemsActions;
  }
  host_->show(*loader_->state, std::move(context));
}

void ItemInspectorWindowController::perform(const ItemInspectorActionDescriptor& action) {
  // Repeats the button's own check, so a disabled descriptor is refused whichever way it gets
  // here.
  if (!action.isEnabled) {
    return;
  }
  // Copying and opening report success, and a false result brings up the sheet. Quick Look returns
  // nothing to test. The remaining kinds of invocation are passed to the submit handler as
  // requests.
  std::visit(
      [&](const auto& invocation) {
        using Case = std::decay_t<decltype(invocation)>;
        if constexpr (std::is_same_v<Case, ItemInspectorActionDescriptor::CopyPath>) {
          if (!router_.copyPathHandler(invocation.path)) {
            showFailureSheet(action.title);
          }
        } else if constexpr (std::is_same_v<Case, ItemInspectorActionDescriptor::Open>) {
          if (!router_.openHandler(invocation.path)) {
            showFailureSheet(action.title);
          }
        } else if constexpr (std::is_same_v<Case, ItemInspectorActionDescriptor::QuickLook>) {
          router_.quickLookHandler(invocation.path);
        } else {
          router_.submitHandler(invocation);
        }
      },
      action.invocation);
}

// Shows a warning attached to the inspector window, or nothing if that window no longer exists.
// For an action titled "Open" the detail reads "The system could not complete Open."
void ItemInspectorWindowController::showFailureSheet(const std::string& title) {
  if (!window_) {
    return;
  }
  auto* sheet =
      new QMessageBox(QMessageBox::Warning, QString::fromUtf8(failureMessage.data(), failureMessage.size()),
                      QString::fromUtf8(failureMessage.data(), failureMessage.size()), QMessageBox::Ok, window_);
  sheet->setObjectName(QStringLiteral("item-inspector.failure"));
  sheet->setInformativeText(QStringLiteral("The system could not complete ") + QString::fromStdString(title) +
                            QStringLiteral("."));
  sheet->setWindowModality(Qt::WindowModal);
  // open() returns at once while the sheet is still showing, so the box lives on the heap and
  // deletes itself when closed.
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->open();
}

}  // namespace quorrel
