#pragma once

#include <QLabel>
#include <QPointer>
#include <QSplitter>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Quorrel/viewer/content/NavigationTrailAnimation.h"
#include "Quorrel/viewer/content/ui/ScanStatusLineView.h"
#include "Quorrel/viewer/content/ui/ViewerSlotFactories.h"
#include "Quorrel/viewer/content/ui/ViewerToolbarView.h"
#include "Quorrel/viewer/window/ToastContent.h"
#include "platform/random/Uuid.h"
#include "Quorrel/viewer/window/CapacitySpaceLegendContent.h"
#include "Quorrel/viewer/layoutjobs/render/VisualizationRenderEngine.h"
#include "Quorrel/viewer/visualizations/ui/AggregateViewSupport.h"
#include "Quorrel/viewer/visualizations/ui/SunburstWidget.h"
#include "Quorrel/viewer/visualizations/ui/TreemapWidget.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Clock.h"
#include "platform/observation/ObservationToken.h"

class QStackedWidget;

namespace quorrel {

class AccessWaitStatusChip;
class GrowthView;
class HeatmapWidget;
class LeaderboardView;
class ActionConfirmationDialog;
class FirstScanLessonView;
class NavigationPathBarView;
class SelectionSummaryBar;
class GreyscaleEffect;
class ViewerNoticesView;
class VisualizationTitleRowView;
class ViewerViewModel;

// The whole content of a viewer window, top to bottom: the notices, the toolbar, the main area (the volume
// rail beside a vertical split of the visualisation row over the file browser pane) and the
// 36-point status bar. The pane opens at the height the layout rules give for the space there
// and is held to it for the first layout only; afterwards the user's divider rules. While the
// content is not interactive, rail, row and pane are greyed and take no clicks; toolbar and
// status bar stay live. The heat map, Largest Files, Growth and Columns views and the File Kinds
// panel are made the first time they are shown or asked for. Main queue only.
//
// Made `inParts`, it holds the notices and the toolbar until makeNextPart() adds the
// visualisation row, then the file browser pane, then the status bar: a window can make itself over
// turns of the main queue, none holding it for long. It completes itself as it is shown.
class ViewerRootView final : public QWidget {
 public:
  // `requests` (may be null) are the model's layout requests, `settings` the colouring's and the
  // legend's store, `environment` the treemap's clock, queue and notifications, `handlers` what the
  // toolbar opens, `clock` (may be null: no access-wait chip) the access-wait chip's.
  enum class Making { atOnce, inParts };
  ViewerRootView(std::shared_ptr<ViewerViewModel> model, const ViewerSlotFactories& factories,
                 ViewerRenderRequests* requests, std::shared_ptr<UserDefaults> settings,
                 TreemapWidget::Environment environment, bool heatmapEnabled, ViewerToolbarHandlers handlers = {},
                 const Clock* clock = nullptr, QWidget* parent = nullptr, Making making = Making::atOnce);
  ~ViewerRootView() override;

  // Adds the next part of a view made in parts; true once it is complete.
  bool makeNextPart();
  bool isComplete() const { return statusBar_ != nullptr; }

  TreemapWidget* visualization() const { return visualization_; }
  SunburstWidget* sunburst() const { return sunburst_; }
  HeatmapWidget* heatmap();
  LeaderboardView* leaderboard();
  GrowthView* growth();
  // The search and menu hooks of the heat map, Largest Files and Growth, made or not yet.
  void setAggregateHooks(const AggregateViewHooks& hooks);
  QSplitter* split() const { return split_; }
  ViewerToolbarView* toolbar() const { return toolbar_; }
  QWidget* browserPane() const { return pane_; }
  QWidget* statusBar() const { return statusBar_; }
  ScanStatusLineView* statusLine() const { return statusLine_; }
  NavigationPathBarView* pathBar() const { return pathBar_; }
  // Fills `window` with this content below `menuBar`, if there is one: the menu's Back, Forward,
  // Parent Folder and Scan Root then carry the path bar's keys.
  void layOutIn(QWidget& window, QWidget* menuBar);
  SelectionSummaryBar* selectionBar() const { return selectionBar_; }
  FirstScanLessonView* lesson() const { return lesson_; }
  const NavigationTrailAnimation& navigationTrail() const { return trail_; }
  // What the status line opens (the memory timeline, the change log).
  void setStatusLineHandlers(ScanStatusLineHandlers handlers) { statusLine_->setHandlers(std::move(handlers)); }
  // Opens a Help anchor; the lesson's "More help" uses it.
  void setHelpOpener(std::function<void(std::string_view anchor)> open) { openHelpAnchor_ = std::move(open); }
  // Reduce Motion as the desktop reports it: the trail then jumps.
  void setReduceMotion(bool reduce) { reduceMotion_ = reduce; }
  bool isFirstLayoutClampActive() const { return clampActive_; }
  bool isContentInteractive() const;
  // Offers the heat map or withdraws it, leaving it for the treemap when it is on show.
  void setHeatmapEnabled(bool enabled);
  // A stored setting it shows changed (Read-Only Mode, the colour legend).
  void settingsChanged() { scheduleRefresh(); }
  QWidget* toast() const { return toast_; }
  ActionConfirmationDialog* confirmation() const { return confirmation_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* makeMainArea(const ViewerSlotFactories& factories);
  QWidget* makeVisualizationRow();
  void completeBuild();
  QWidget* makeBrowserPane();
  QWidget* makeStatusBar();
  void dim(QWidget* widget);
  void showToast();
  void placeToast();
  void showConfirmation();
  void applySplitHeights();
  // Brings labels, picker, dimming and the picture up to date; at most once per main-queue turn.
  void scheduleRefresh();
  void refresh();
  // The widget that shows `kind`: its own view, else the treemap's, which says what it lacks.
  QWidget* visualizationWidget(VisualizationKind kind);
  // `view` as one of the stacked visualisations, with the hooks set.
  template <class View>
  View* stacked(View* view);
  void refreshFileKindPanel();
  // Shows the capacity legend of the treemap render on screen, or none.
  void refreshCapacityLegend();
  // Shows the first-scan lesson in this window while it is this root's, with the active kind.
  void refreshLesson();
  void dismissLesson();
  // The file browser's folder moved: the trail walks to it.
  void sidePanePathChanged(const std::string& path);

  const Clock* clock_;
  std::shared_ptr<ViewerViewModel> model_;
  bool heatmapEnabled_;
  ViewerToolbarView* toolbar_ = nullptr;
  QWidget* mainArea_ = nullptr;
  QWidget* clickShield_ = nullptr;
  QSplitter* split_ = nullptr;
  QSplitter* row_ = nullptr;
  QWidget* pane_ = nullptr;
  QWidget* fileKindPanel_ = nullptr;
  ViewerNoticesView* notices_ = nullptr;
  VisualizationTitleRowView* title_ = nullptr;
  AccessWaitStatusChip* accessChip_ = nullptr;
  QWidget* toast_ = nullptr;
  std::optional<ToastContent> shownToast_;
  ActionConfirmationDialog* confirmation_ = nullptr;  // deletes itself once answered
  std::optional<Uuid> shownConfirmation_;
  std::shared_ptr<UserDefaults> settings_;
  NotificationCenter& notifications_;
  Executor& mainQueue_;
  NavigationPathBarView* pathBar_ = nullptr;
  SelectionSummaryBar* selectionBar_ = nullptr;
  ScanStatusLineView* statusLine_ = nullptr;
  QWidget* lessonSlot_ = nullptr;
  FirstScanLessonView* lesson_ = nullptr;
  NavigationTrailAnimation trail_;
  std::string shownSidePanePath_;
  bool reduceMotion_ = false;
  std::function<void(std::string_view anchor)> openHelpAnchor_;
  ObservationToken sidePaneChanges_;
  NotificationObserverToken lessonChanges_;
  NotificationObserverToken columnsFocus_;
  QWidget* statusBar_ = nullptr;
  QStackedWidget* visualizations_ = nullptr;
  TreemapWidget* visualization_ = nullptr;
  SunburstWidget* sunburst_ = nullptr;
  HeatmapWidget* heatmap_ = nullptr;
  LeaderboardView* leaderboard_ = nullptr;
  GrowthView* growth_ = nullptr;
  QWidget* columnBrowser_ = nullptr;
  AggregateViewEnvironment aggregates_;
  std::optional<AggregateViewHooks> aggregateHooks_;
  ViewerSlotFactories::Factory columnBrowserFactory_;
  ViewerSlotFactories::Factory fileKindPanelFactory_;
  ViewerSlotFactories::Factory fileBrowserFactory_;
  ViewerSlotFactories::Factory completenessChipFactory_;
  ViewerRenderRequests* requests_;
  const VisualizationRedrawTiming* redraws_;
  TreemapWidget::Environment environment_;
  QWidget* capacityLegendSlot_ = nullptr;
  std::optional<CapacitySpaceLegendContent> capacityLegendShown_;
  std::function<void()> showStorageDashboard_;
  std::vector<QPointer<GreyscaleEffect>> dimmers_;
  bool clampActive_ = true;
  bool shownOnce_ = false;
  bool refreshPending_ = false;
  ObservationToken modelChanges_;
};

}  // namespace quorrel
