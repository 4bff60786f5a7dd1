#pragma once

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Quorrel/search/InvestigationPresentationState.h"
#include "Quorrel/viewer/layoutjobs/render/VisualizationRenderEngine.h"
#include "Quorrel/viewer/visualizations/SunburstAccessibilityText.h"
#include "Quorrel/viewer/visualizations/SunburstHighlights.h"
#include "Quorrel/viewer/visualizations/SunburstInteraction.h"
#include "Quorrel/viewer/visualizations/SunburstStatusBadge.h"
#include "Quorrel/viewer/visualizations/TreemapViewState.h"
#include "Quorrel/viewer/visualizations/render/SunburstLayerPainter.h"
#include "Quorrel/viewer/visualizations/ui/SemanticColorLegendOverlay.h"
#include "Quorrel/viewer/visualizations/ui/TreemapWidget.h"
#include "Quorrel/viewer/window/NodeContextMenu.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/notifications/NotificationCenter.h"

namespace quorrel {

class ViewerViewModel;
class VisualizationBadgeProxy;

// The sunburst of one viewer window: the zoomed folder as the centre disc and its subtree in rings
// around it, drawn from the picture the model published when it fits this view's folder, size and
// colouring (any index version or highlighted kind); a resize blanks it until the new one comes.
// Over it: the selection wedges, the search emphasis, the status badge and the colour legend.
// Every change that shapes the picture asks the window's layout requests for a new one. Main queue
// only.
class SunburstWidget final : public QWidget {
 public:
  using Environment = TreemapWidget::Environment;

  // What the host may add: the search's state and progress, and the item context menu's
  // environment (each may be empty: no search, this run's menu defaults).
  struct Hooks {
    std::function<InvestigationPresentationState()> investigation;
    std::function<bool()> investigationLoading;
    std::function<NodeContextMenu::Environment()> menuEnvironment;
  };

  // `requests` may be null (nothing is asked for); it lives as long as the model.
  SunburstWidget(std::shared_ptr<ViewerViewModel> model, ViewerRenderRequests* requests,
                 std::shared_ptr<UserDefaults> settings, Environment environment, QWidget* parent);
  ~SunburstWidget() override;

  void setHooks(Hooks hooks);
  // Follows the model: asks for a new picture when something that shapes it changed, and brings
  // the legend up to date. The window calls it after every change of the model.
  void requestPicture();

  const TreemapViewState& viewState() const { return state_; }
  const SunburstInteraction& interaction() const { return interaction_; }
  // The render drawn now, if one fits the view.
  std::shared_ptr<const SunburstRender> drawnRender() const;
  SunburstInteraction::Frame frame() const;
  std::vector<SunburstSelectionHighlight> selectionHighlights() const;
  SunburstHighlights::Emphasis emphasis() const;
  std::optional<SunburstStatusBadge> statusBadge() const;
  SunburstAccessibilityText accessibilityText() const;
  SemanticColorLegendView* legend() const { return legend_.view(); }
  // The legend's horizon control, as the legend calls it.
  void setAgeHorizon(Timestamp date);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // What the marks over the picture were last worked out from: they are kept while the render,
  // the selection and the search stay the same, so a repaint of a huge tree draws without a pass
  // over its slices.
  struct Marks {
    std::shared_ptr<const SunburstRender> render;
    double radius = 0;
    std::optional<std::set<std::string>> selection;
    std::vector<SunburstSelectionHighlight> highlights;
    std::optional<InvestigationPresentationState> search;
    SunburstHighlights::Emphasis emphasis;
    std::optional<QImage> layer;  // the marks drawn, at the view's size and scale
  };

  bool isDark() const;
  TreemapViewFit fit() const;
  TreemapObservedInputs observedInputs() const;
  std::set<std::string> effectiveSelection() const;
  InvestigationPresentationState search() const;
  const Marks& marks() const;
  void request(std::optional<TreemapRequestPriority> priority);
  void handle(TreemapTrigger trigger);
  void observeSettings();
  void syncFocus();
  void updateLegend();
  void placeBadge(const SunburstLayerPainter::Inputs& inputs);

  std::shared_ptr<ViewerViewModel> model_;
  ViewerRenderRequests* requests_;
  std::shared_ptr<UserDefaults> settings_;
  Environment environment_;
  Hooks hooks_;
  TreemapViewState state_;
  SunburstInteraction interaction_;
  std::optional<TreemapObservedInputs> observed_;  // while on screen
  std::optional<std::optional<Timestamp>> observedEarliestDate_;
  std::vector<NotificationObserverToken> notificationTokens_;
  SemanticColorLegendOverlay legend_;
  VisualizationBadgeProxy* badge_ = nullptr;    // the status badge's speech
  VisualizationBadgeProxy* partial_ = nullptr;  // its "Partial" piece's tooltip
  QWidget* loading_ = nullptr;                  // its progress indicator while the filter runs
  mutable Marks marks_;
};

}  // namespace quorrel
