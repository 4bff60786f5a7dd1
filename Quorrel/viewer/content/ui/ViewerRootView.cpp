/*
 * Builds and keeps current the content of a viewer window. The constructor makes the notices, the
 * toolbar and the main area's frame, and makeNextPart() then adds row, pane and status bar in that
 * order, testing which members are still null to find its place. Once the last part is in, changes
 * of the model, the trail or the settings go through scheduleRefresh() to one refresh(), which
 * reads the model afresh and pushes it into the child widgets. The overlays, which are the toast
 * and the click shield, lie outside the layouts and are placed by hand on resize.
 */
#include "Quorrel/viewer/content/ui/ViewerRootView.h"

#include "platform/format/ByteCountFormatter.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "Quorrel/actions/ui/ActionConfirmationDialog.h"
#include "Quorrel/viewer/content/PathDisplayName.h"
#include "Quorrel/preferences/PreferenceSession.h"
#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/preferences/StandardUserDefaults.h"
#include "Quorrel/viewer/content/FirstScanLesson.h"
#include "Quorrel/viewer/content/ViewerCommands.h"
#include "Quorrel/viewer/content/ui/FirstScanLessonView.h"
#include "Quorrel/viewer/content/ui/NavigationPathBarView.h"
#include "Quorrel/viewer/content/ui/WatchTimingStatusItem.h"
#include "Quorrel/viewer/content/ui/SelectionSummaryBar.h"
#include "platform/dispatch/ComputeExecutor.h"
#include "Quorrel/viewer/content/ViewerRootLayout.h"
#include "Quorrel/viewer/content/ui/ViewerNoticesView.h"
#include "Quorrel/viewer/content/ui/VisualizationTitleRowView.h"
#include "Quorrel/viewer/content/ViewerNotices.h"
#include "Quorrel/viewer/content/VisualizationTitle.h"
#include "Quorrel/viewer/window/ui/AccessWaitStatusChip.h"
#include "Quorrel/viewer/window/ui/ActionToast.h"
#include "Quorrel/viewer/content/ui/GreyscaleEffect.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "Quorrel/viewer/window/ui/CapacitySpaceLegend.h"
#include "Quorrel/viewer/visualizations/ui/GrowthView.h"
#include "Quorrel/viewer/visualizations/ui/HeatmapWidget.h"
#include "Quorrel/viewer/visualizations/ui/LeaderboardView.h"
#include "Quorrel/viewer/visualizations/ui/TreemapWidget.h"

namespace quorrel {
namespace {

QFrame* viewerDivider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  line->setForegroundRole(QPalette::Mid);
  line->setFixedHeight(1);
  return line;
}


// A bar on the window's "material": the palette's window colour, a shade apart from the content.
void paintAsBar(QWidget* bar) {
  // Both calls are needed: a child widget paints no background of its own until auto-fill is on,
  // and the role then says which palette colour fills it.
  bar->setAutoFillBackground(true);
  bar->setBackgroundRole(QPalette::Window);
}

// Lies over the content while it is not live: fades it to the dimmed opacity by veiling it in the
// window's colour, and takes every click and wheel turn.
class ViewerClickShield final : public QWidget {
 public:
  // The shield draws only its veil. Without WA_NoSystemBackground Qt could fill the widget first
  // and hide the content that should show through.
  explicit ViewerClickShield(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("viewer.click-shield"));
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  // Accepting and returning true ends the event here, so it does not travel on to the main area
  // behind. Events outside this list, such as paint and resize, must still reach QWidget.
  bool event(QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
        event->accept();
        return true;
      default:
        return QWidget::event(event);
    }
  }

  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The veil gets the share the content loses: were dimmedOpacity 0.4, the window colour would
    // be laid on at 0.6 and 0.4 of the content would remain visible.
    painter.setOpacity(1 - ViewerRootLayout::dimmedOpacity);
    painter.fillRect(rect(), palette().color(QPalette::Window));
  }
};

}  // namespace

// The slot factories for later parts are copied into members because `factories` is only a
// reference and the row and pane may be made long after this call; the volume rail's is used up
// here. `clock`, `requests` and the notification centre and queue inside `environment` are held
// without ownership and must outlive the view. `redraws_` points into `*requests`, so it is null
// when `requests` is.
ViewerRootView::ViewerRootView(std::shared_ptr<ViewerViewModel> model, const ViewerSlotFactories& factories,
                               ViewerRenderRequests* requests, std::shared_ptr<UserDefaults> settings,
                               TreemapWidget::Environment environment, bool heatmapEnabled,
                               ViewerToolbarHandlers handlers, const Clock* clock, QWidget* parent, Making making)
    : QWidget(parent),
      clock_(clock),
      model_(std::move(model)),
      heatmapEnabled_(heatmapEnabled),
      settings_(settings),
      notifications_(environment.notifications),
      mainQueue_(environment.mainQueue),
      trail_(environment.clock, environment.mainQueue, [this] { scheduleRefresh(); }),
      aggregates_{environment.clock, environment.mainQueue, environment.notifications, settings},
      columnBrowserFactory_(factories.columnBrowser),
      fileKindPanelFactory_(factories.fileKindPanel),
      fileBrowserFactory_(factories.fileBrowser),
      completenessChipFactory_(factories.completenessChip),
      requests_(requests),
      redraws_(requests != nullptr ? &requests->redraws : nullptr),
      environment_(environment) {
  setObjectName(QStringLiteral("viewer.root"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  notices_ = new ViewerNoticesView(this);
  column->addWidget(notices_);
  // The capacity legend's other-used entry opens the storage window as the toolbar does, with no
  // band chosen; without the toolbar's handler it does nothing.
  if (handlers.onShowStorageDashboard) {
    // Copied out before `handlers` is moved into the toolbar below; after the move the handler
    // could no longer be read from it.
    showStorageDashboard_ = [show = handlers.onShowStorageDashboard] { show(std::nullopt); };
  }
  toolbar_ = new ViewerToolbarView(model_, redraws_, settings, std::move(handlers), heatmapEnabled_, this);
  paintAsBar(toolbar_);
  column->addWidget(toolbar_);
  column->addWidget(viewerDivider(this));
  column->addWidget(makeMainArea(factories), 1);
  if (making == Making::atOnce) {
    completeBuild();
  }
}

// Each call adds one part. On a fresh view the first call adds the row and returns false, the
// second adds the pane and returns false, the third adds the status bar and returns true; later
// calls change nothing and return true. The row must come first because the stretch factors
// address the split's children by index, 0 for the row and 1 for the pane.
bool ViewerRootView::makeNextPart() {
  if (row_ == nullptr) {
    split_->addWidget(makeVisualizationRow());
    // With stretch 1 for the row and 0 for the pane, a taller window gives its extra height to the
    // row and the pane keeps its own.
    split_->setStretchFactor(0, 1);
    return false;
  }
  if (pane_ == nullptr) {
    split_->addWidget(makeBrowserPane());
    split_->setStretchFactor(1, 0);
    return false;
  }
  if (isComplete()) {
    return true;
  }
  // makeStatusBar() sets statusBar_, so isComplete() is true from here on although statusLine_ is
  // still null. Nothing between this line and the status line's creation may call refresh(), which
  // uses both.
  layout()->addWidget(makeStatusBar());
  statusLine_ = new ScanStatusLineView(model_, redraws_, settings_, aggregates_.clock, statusBar_);
  statusLine_->setContentsMargins(12, 6, 12, 6);
  QWidget* watchTimingSlot = statusLine_->watchTimingSlot();
  watchTimingSlot->layout()->addWidget(new WatchTimingStatusItem(*model_, watchTimingSlot));
  statusLine_->refresh();
  statusBar_->layout()->addWidget(statusLine_);
  // The handler only schedules, so refresh() reads the model after the turn that changed it has
  // ended, not in the middle of the change.
  modelChanges_ = model_->objectWillChange.subscribe([this] { scheduleRefresh(); });
  // Recorded before subscribing, so the first change has a true starting folder to walk from.
  shownSidePanePath_ = *model_->navigation().sidePaneZoomedPath;
  sidePaneChanges_ = model_->navigation().sidePaneZoomedPath.subscribe([this](const std::string& path) { sidePanePathChanged(path); });
  // A dismissal in any window of this root reaches this one.
  lessonChanges_ = notifications_.addObserver(std::string(settings_notifications::firstScanLessonChanged),
                                             mainQueue_, [this](const Notification&) { refreshLesson(); });
  // The other views take the menu's focus request themselves; the Columns view is focused here.
  columnsFocus_ = notifications_.addObserver(
      std::string(ViewerCommands::focusVisualizationNotification), mainQueue_,
      [this](const Notification& request) {
        // The notification centre is shared, so a request meant for another window arrives here
        // too. It is taken only when it carries this viewer's id and the Columns view is the one
        // on show.
        if (columnBrowser_ != nullptr && columnBrowser_->isVisible() &&
            request.object == model_->viewerInstanceID().text()) {
          columnBrowser_->setFocus(Qt::ShortcutFocusReason);
        }
      });
  // Any refresh asked for while parts were missing returned early, so this one brings the finished
  // view up to date.
  refresh();
  return true;
}

// Makes whatever is left in a single turn; on a complete view the first call returns true and the
// loop ends at once.
void ViewerRootView::completeBuild() {
  while (!makeNextPart()) {
  }
}

ViewerRootView::~ViewerRootView() = default;

void ViewerRootView::setHeatmapEnabled(bool enabled) {
  if (enabled == heatmapEnabled_) {
    return;
  }
  heatmapEnabled_ = enabled;
  toolbar_->setHeatmapEnabled(enabled);
  // When the active view is the heat map and it has just been withdrawn, the fallback names the
  // view to switch to. The switch comes before refresh(), which then already shows the new kind.
  if (const auto fallback = ViewerRootLayout::heatmapFallback(*model_->navigation().activeVisualization, heatmapEnabled_)) {
    model_->navigation().setActiveVisualization(*fallback);
  }
  refresh();
}

QWidget* ViewerRootView::makeMainArea(const ViewerSlotFactories& factories) {
  mainArea_ = new QWidget(this);
  auto* row = new QHBoxLayout(mainArea_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  QWidget* rail = makeViewerSlot(factories.volumeRail, *model_, mainArea_);
  dim(rail);
  row->addWidget(rail);

  split_ = new QSplitter(Qt::Vertical, mainArea_);
  split_->setObjectName(QStringLiteral("viewer.split"));
  split_->setChildrenCollapsible(false);
  // The split's own resizes are watched to reapply the opening heights while the first-layout
  // clamp holds.
  split_->installEventFilter(this);
  row->addWidget(split_, 1);

  // A child of the main area only, so the toolbar and status bar stay outside its reach. No layout
  // manages it; eventFilter() gives it the area's full size on each resize.
  clickShield_ = new ViewerClickShield(mainArea_);
  clickShield_->hide();
  mainArea_->installEventFilter(this);
  return mainArea_;
}

QWidget* ViewerRootView::makeVisualizationRow() {
  auto* rowSplit = new QSplitter(Qt::Horizontal, this);
  rowSplit->setObjectName(QStringLiteral("viewer.visualization-row"));
  rowSplit->setChildrenCollapsible(false);
  // The row's 280-point floor is kept by the split heights; as a widget minimum it would make the
  // splitter overlap the pane in a window shorter than the viewer's own minimum.
  row_ = rowSplit;

  auto* visualizationColumn = new QWidget(rowSplit);
  auto* column = new QVBoxLayout(visualizationColumn);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (clock_ != nullptr) {
    // Made only with a clock; without one accessChip_ stays null, which refresh() checks before
    // updating it.
    accessChip_ = new AccessWaitStatusChip(*clock_);
  }
  title_ = new VisualizationTitleRowView(accessChip_,
                                         makeViewerSlot(completenessChipFactory_, *model_, visualizationColumn),
                                         visualizationColumn);
  paintAsBar(title_);
  column->addWidget(title_);
  column->addWidget(viewerDivider(visualizationColumn));
  lessonSlot_ = new QWidget(visualizationColumn);
  auto* lessonColumn = new QVBoxLayout(lessonSlot_);
  lessonColumn->setContentsMargins(0, 0, 0, 0);
  lessonColumn->setSpacing(0);
  // The opener is looked up at the click, so setHelpOpener() may be called after the lesson is
  // built; until then the click does nothing.
  lesson_ = new FirstScanLessonView([this] { dismissLesson(); }, [this] {
    if (openHelpAnchor_) {
      openHelpAnchor_(FirstScanLesson::helpAnchor);
    }
  }, lessonSlot_);
  lessonColumn->addWidget(lesson_);
  lessonColumn->addWidget(viewerDivider(lessonSlot_));
  // The slot holds the lesson together with its divider, so hiding it removes both.
  // refreshLesson() decides when it appears.
  lessonSlot_->hide();
  column->addWidget(lessonSlot_);
  capacityLegendSlot_ = new QWidget(visualizationColumn);
  auto* legendColumn = new QVBoxLayout(capacityLegendSlot_);
  legendColumn->setContentsMargins(0, 0, 0, 0);
  legendColumn->setSpacing(0);
  capacityLegendSlot_->hide();
  column->addWidget(capacityLegendSlot_);
  visualizations_ = new QStackedWidget(visualizationColumn);
  // The treemap is added first, which makes it the stack's current page until refresh() picks
  // another. Views made later join the stack without coming to the front.
  visualization_ = new TreemapWidget(model_, requests_, settings_, environment_, visualizations_);
  visualizations_->addWidget(visualization_);
  sunburst_ = new SunburstWidget(model_, requests_, settings_, environment_, visualizations_);
  visualizations_->addWidget(sunburst_);
  column->addWidget(visualizations_, 1);
  rowSplit->addWidget(visualizationColumn);
  rowSplit->setStretchFactor(0, 1);
  // The effect on the splitter covers its children as well, so a File Kinds panel added to the row
  // later is greyed with it.
  dim(rowSplit);
  return rowSplit;
}

QWidget* ViewerRootView::makeBrowserPane() {
  pane_ = new QWidget(this);
  pane_->setObjectName(QStringLiteral("viewer.browser-pane"));
  pane_->setMinimumHeight(static_cast<int>(ViewerRootLayout::minimumListHeight + ViewerRootLayout::paneChromeHeight));
  auto* column = new QVBoxLayout(pane_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  pathBar_ = new NavigationPathBarView(model_, displayName(*model_->rootPath), pane_);
  column->addWidget(pathBar_);
  column->addWidget(viewerDivider(pane_));
  column->addWidget(makeViewerSlot(fileBrowserFactory_, *model_, pane_), 1);
  column->addWidget(viewerDivider(pane_));
  selectionBar_ = new SelectionSummaryBar(model_, mainQueue_, ComputeExecutor::shared(), pane_);
  paintAsBar(selectionBar_);
  column->addWidget(selectionBar_);
  dim(pane_);
  return pane_;
}

QWidget* ViewerRootView::makeStatusBar() {
  statusBar_ = new QWidget(this);
  statusBar_->setObjectName(QStringLiteral("viewer.status-bar"));
  statusBar_->setFixedHeight(static_cast<int>(ViewerRootLayout::statusBarHeight));
  paintAsBar(statusBar_);
  auto* column = new QVBoxLayout(statusBar_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(viewerDivider(statusBar_));
  return statusBar_;
}

// The widget owns its effect and deletes it when it goes, hence the guarded pointers in dimmers_.
// Call this once per widget: setting a second effect would delete the first.
void ViewerRootView::dim(QWidget* widget) {
  auto* effect = new GreyscaleEffect(widget);
  effect->setEnabled(false);
  widget->setGraphicsEffect(effect);
  dimmers_.emplace_back(effect);
}

bool ViewerRootView::isContentInteractive() const {
  return ViewerRootLayout::isInteractive(*model_->scanState, *model_->volumeUnavailableReason);
}

void ViewerRootView::showEvent(QShowEvent* event) {
  // Must come first: the code below uses the lesson, the split and the pane, which a view made in
  // parts may not have yet.
  completeBuild();
  QWidget::showEvent(event);
  trail_.appear(*model_->navigation().sidePaneZoomedPath);
  if (FirstScanLesson::claim(*settings_, *model_->rootPath, model_->isImportedSavedScan())) {
    // Tells the other windows that the lesson has been claimed, so that they check again whether
    // they should show it.
    notifications_.post(std::string(settings_notifications::firstScanLessonChanged));
  }
  refreshLesson();
  // Everything above runs each time the window is shown; the fallback and the opening heights
  // below are for the first time only.
  if (shownOnce_) {
    return;
  }
  shownOnce_ = true;
  if (const auto fallback = ViewerRootLayout::heatmapFallback(*model_->navigation().activeVisualization, heatmapEnabled_)) {
    model_->navigation().setActiveVisualization(*fallback);
  }
  applySplitHeights();
  // Held for the first layout only: from the next turn on, the user's divider rules.
  QTimer::singleShot(0, this, [this] {
    // Lifts the maximum that applySplitHeights() set on the pane. Were it left in place, the user
    // could not drag the divider to make the pane taller.
    clampActive_ = false;
    pane_->setMaximumHeight(QWIDGETSIZE_MAX);
  });
}

void ViewerRootView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  trail_.disappear();
}

void ViewerRootView::sidePanePathChanged(const std::string& path) {
  // The stored path is replaced before the comparison, so a notice that repeats the current folder
  // updates nothing visible and starts no animation.
  const std::string old = std::exchange(shownSidePanePath_, path);
  if (old != path) {
    trail_.currentChanged(old, path, *model_->rootPath, NavigationTrailAnimation::motionOf(*settings_, reduceMotion_));
  }
}

void ViewerRootView::refreshLesson() {
  const bool shows = FirstScanLesson::shows(*settings_, *model_->rootPath, model_->isImportedSavedScan());
  lessonSlot_->setVisible(shows);
  if (shows) {
    // Only a visible lesson is told the active view and colour mode; refresh() comes through here
    // too, so it follows when the user switches views.
    lesson_->setVisualization(*model_->navigation().activeVisualization, SettingsStore::semanticColorMode(*settings_));
  }
}

void ViewerRootView::dismissLesson() {
  FirstScanLesson::dismiss(*settings_);
  notifications_.post(std::string(settings_notifications::firstScanLessonChanged));
  refreshLesson();
}

void ViewerRootView::showToast() {
  const std::optional<ToastContent>& content = *model_->toasts().activeToast;
  // Example: a toast with Undo is up and Read-Only Mode is turned on. The content is unchanged,
  // but the toast's "readOnly" property is false and the mode is now true, so the toast is rebuilt
  // without Undo. With no toast shown and none wanted, both contents are empty and toast_ is null,
  // so the early return is taken.
  const bool readOnly = isReadOnlyModeEnabled();
  // Undo goes with Read-Only Mode, so the toast is drawn again when either changes.
  if (content == shownToast_ && (toast_ == nullptr || toast_->property("readOnly").toBool() == readOnly)) {
    return;
  }
  shownToast_ = content;
  // The old toast is destroyed at once, so a toast's own button handler must not call this
  // directly; it changes the model and leaves the redraw to a later turn.
  delete toast_;
  toast_ = nullptr;
  if (!content) {
    return;
  }
  ActionToast::Actions actions;
  if (content->undoLabel && !readOnly) {
    actions.onUndo = [this] { model_->fileActions().undoLastTrash(); };
  }
  // The id is copied because `content` refers to the model's live value, which may be another
  // toast by the time of the click.
  actions.onDismiss = [this, id = content->id] { model_->toasts().dismiss(id); };
  actions.onRevealRecovery = [this] { model_->toasts().revealLocation(); };
  actions.onCopyRecovery = [this] { model_->toasts().copyLocation(); };
  toast_ = new ActionToast(*content, std::move(actions), this);
  toast_->setProperty("readOnly", readOnly);
  toast_->show();
  placeToast();
}

// Centres the toast with its bottom edge 48 above the view's. In a view of 1000 by 700, a 300 by
// 40 toast lands at x = 350, y = 612. It is raised because no layout keeps it above its siblings.
void ViewerRootView::placeToast() {
  if (toast_ == nullptr) {
    return;
  }
  toast_->adjustSize();
  const QSize size = toast_->sizeHint();
  toast_->setGeometry((width() - size.width()) / 2, height() - 48 - size.height(), size.width(), size.height());
  toast_->raise();
}

// The question is recognised by its id, so refreshes while it is still pending leave the open
// dialog alone. A new id, or none, closes the dialog on show.
void ViewerRootView::showConfirmation() {
  const std::optional<PendingConfirmation>& pending = *model_->fileActions().pendingConfirmation;
  const std::optional<Uuid> id = pending ? std::optional<Uuid>(pending->id) : std::nullopt;
  if (id == shownConfirmation_) {
    return;
  }
  shownConfirmation_ = id;
  if (confirmation_ != nullptr) {
    // Answered or withdrawn elsewhere; the model ignores an answer to a question it no longer asks.
    confirmation_->close();
  }
  if (!pending) {
    return;
  }
  // The dialog's answers hold the model weakly, so an open dialog does not keep it alive and an
  // answer given after it is gone is dropped.
  const std::weak_ptr<ViewerViewModel> weak = model_;
  confirmation_ = new ActionConfirmationDialog(
      ActionConfirmationPrompt(
          *pending,
          [weak](const PendingConfirmation& answered) {
            if (const auto model = weak.lock()) {
              model->fileActions().confirmPendingAction(answered);
            }
          },
          [weak](const PendingConfirmation& answered) {
            if (const auto model = weak.lock()) {
              model->fileActions().cancelPendingAction(answered);
            }
          }),
      this);
  connect(confirmation_, &QObject::destroyed, this, [this] { confirmation_ = nullptr; });
  confirmation_->open();
}

void ViewerRootView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeToast();
}

// Only looks on: the base class returns false, so the watched widgets still handle their own
// resize.
bool ViewerRootView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize) {
    if (watched == split_ && clampActive_) {
      applySplitHeights();
    } else if (watched == mainArea_) {
      clickShield_->setGeometry(mainArea_->rect());
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Does nothing until the split has a height and the pane exists. The handle is taken off first,
// since it uses space neither part gets: a split 605 high with a 5-high handle shares out 600.
void ViewerRootView::applySplitHeights() {
  const int available = split_->height();
  if (available <= 0 || pane_ == nullptr) {
    return;
  }
  const auto heights = ViewerRootLayout::splitHeights(available - split_->handleWidth());
  // Sizes alone are only a request that a later layout may change; the maximum keeps the pane from
  // growing past its opening height until showEvent()'s timer lifts it.
  pane_->setMaximumHeight(static_cast<int>(heights.pane));
  split_->setSizes({static_cast<int>(heights.row), static_cast<int>(heights.pane)});
}

// Three changes in one turn set the flag once and cause one refresh(). The timer is tied to this
// view, so it does not fire after the view is destroyed.
void ViewerRootView::scheduleRefresh() {
  if (refreshPending_) {
    return;
  }
  refreshPending_ = true;
  QTimer::singleShot(0, this, [this] { refresh(); });
}

void ViewerRootView::refresh() {
  // Cleared first, so a change made while refreshing schedules another pass instead of being
  // swallowed.
  refreshPending_ = false;
  if (!isComplete()) {
    return;  // completeBuild() refreshes
  }
  const VisualizationKind kind = *model_->navigation().activeVisualization;
  toolbar_->refresh();
  notices_->setNotices(ViewerNotices::of(*model_, isReadOnlyModeEnabled(), standardUserDefaults()->loadProblem()));
  title_->setTitle(VisualizationTitle::of(*model_));
  if (accessChip_ != nullptr) {
    accessChip_->setPresentation(model_->accessWait().presentation());
  }
  showToast();
  showConfirmation();
  pathBar_->refresh(trail_.displayedPath());
  selectionBar_->refresh();
  statusLine_->refresh();
  refreshLesson();
  refreshFileKindPanel();
  // Makes the view for this kind if it does not exist yet, so the switch at the end finds it ready
  // to refresh.
  visualizations_->setCurrentWidget(visualizationWidget(kind));

  const bool interactive = isContentInteractive();
  for (const auto& dimmer : dimmers_) {
    if (dimmer) {
      dimmer->setEnabled(!interactive);
    }
  }
  clickShield_->setVisible(!interactive);
  // Views and panels may have joined the main area since the last pass, so the shield is put back
  // on top each time.
  clickShield_->raise();
  refreshCapacityLegend();
  // Treemap and sunburst are both asked for a picture whichever is on show; the aggregate views
  // below are refreshed only when active.
  visualization_->requestPicture();
  visualization_->update();
  sunburst_->requestPicture();
  sunburst_->update();
  switch (kind) {
    case VisualizationKind::heatmap: heatmap()->refresh(); break;
    case VisualizationKind::leaderboard: leaderboard()->refresh(); break;
    case VisualizationKind::growth: growth()->refresh(); break;
    default: break;
  }
}

// Like leaderboard() and growth(), it makes its view on the first call and returns the same one
// afterwards. The visualisation row must already exist, because the view is added to its stack.
// Calling it does not bring the view to the front.
HeatmapWidget* ViewerRootView::heatmap() {
  if (heatmap_ == nullptr) {
    heatmap_ = stacked(new HeatmapWidget(model_, aggregates_, visualizations_));
  }
  return heatmap_;
}

LeaderboardView* ViewerRootView::leaderboard() {
  if (leaderboard_ == nullptr) {
    leaderboard_ = stacked(new LeaderboardView(model_, aggregates_, visualizations_));
  }
  return leaderboard_;
}

GrowthView* ViewerRootView::growth() {
  if (growth_ == nullptr) {
    growth_ = stacked(new GrowthView(model_, aggregates_, visualizations_));
  }
  return growth_;
}

template <class View>
View* ViewerRootView::stacked(View* view) {
  // A view made after setAggregateHooks() picks up the stored hooks here; one made before gets
  // them from setAggregateHooks() itself. Together they make the order of the two calls
  // irrelevant.
  if (aggregateHooks_) {
    view->setHooks(*aggregateHooks_);
  }
  visualizations_->addWidget(view);
  return view;
}

void ViewerRootView::setAggregateHooks(const AggregateViewHooks& hooks) {
  aggregateHooks_ = hooks;
  if (heatmap_ != nullptr) {
    heatmap_->setHooks(hooks);
  }
  if (leaderboard_ != nullptr) {
    leaderboard_->setHooks(hooks);
  }
  if (growth_ != nullptr) {
    growth_->setHooks(hooks);
  }
}

QWidget* ViewerRootView::visualizationWidget(VisualizationKind kind) {
  switch (kind) {
    case VisualizationKind::columns:
      // The column browser is its own subsystem's widget; without one, the slot view says so.
      if (columnBrowser_ == nullptr && columnBrowserFactory_) {
        columnBrowser_ = makeViewerSlot(columnBrowserFactory_, *model_, visualizations_);
        visualizations_->addWidget(columnBrowser_);
      }
      if (columnBrowser_ != nullptr) {
        return columnBrowser_;
      }
      break;
    case VisualizationKind::sunburst: return sunburst_;
    case VisualizationKind::heatmap: return heatmap();
    case VisualizationKind::leaderboard: return leaderboard();
    case VisualizationKind::growth: return growth();
    default: break;
  }
  // Reached by the treemap kind, by kinds without a view of their own, and by Columns when no
  // browser factory was given.
  return visualization_;
}

// The panel is made when the option is first on and afterwards only hidden or shown. If the option
// is never turned on, its factory is never called.
void ViewerRootView::refreshFileKindPanel() {
  const bool shows = *model_->viewOptions().showFileKindStats;
  if (shows && fileKindPanel_ == nullptr) {
    fileKindPanel_ = makeViewerSlot(fileKindPanelFactory_, *model_, row_);
    fileKindPanel_->setMinimumWidth(200);
    row_->addWidget(fileKindPanel_);
  }
  if (fileKindPanel_ != nullptr) {
    fileKindPanel_->setVisible(shows);
  }
}

void ViewerRootView::refreshCapacityLegend() {
  const auto render = ViewerRenderRequests::treemapRenderOf(*model_->treemapRender);
  const auto content =
      CapacitySpaceLegendContent::of(*model_->navigation().activeVisualization == VisualizationKind::treemap,
                                     render ? &render->key : nullptr, *model_->navigation().treemapZoomedPath);
  // refresh() runs often, so the legend is rebuilt only when its content differs from what is
  // shown; otherwise its widgets would be replaced on every pass.
  if (content == capacityLegendShown_) {
    return;
  }
  capacityLegendShown_ = content;
  auto* slotLayout = capacityLegendSlot_->layout();
  // Taking an item out of a layout deletes neither the item nor its widget, so both are deleted by
  // hand. A filled slot holds two, legend and divider; the third takeAt(0) returns null and ends
  // the loop.
  while (QLayoutItem* item = slotLayout->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  capacityLegendSlot_->setVisible(content.has_value());
  if (content) {
    slotLayout->addWidget(new CapacitySpaceLegend(*content, [this] {
      if (showStorageDashboard_) {
        showStorageDashboard_();
      }
    }, capacityLegendSlot_));
    slotLayout->addWidget(viewerDivider(capacityLegendSlot_));
  }
}

void ViewerRootView::layOutIn(QWidget& window, QWidget* menuBar) {
  // `window` must not have a layout yet, since Qt does not replace an existing one. Adding this
  // view to the layout makes it a child of `window`, which then owns it.
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  if (menuBar != nullptr) {
    layout->setMenuBar(menuBar);
    if (pathBar_ != nullptr) {
      pathBar_->setOwnShortcutsEnabled(false);
    }
  }
  layout->addWidget(this);
}

}  // namespace quorrel
