#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/growth/DeltaTreemapStatePresentation.h"
#include "Quorrel/layout/SemanticColorLegendContent.h"
#include "Quorrel/search/InvestigationPresentationState.h"
#include "Quorrel/viewer/layoutjobs/render/VisualizationRenderEngine.h"
#include "Quorrel/viewer/window/NodeContextMenu.h"
#include "Quorrel/viewer/visualizations/TreemapAccessibilityText.h"
#include "Quorrel/viewer/visualizations/TreemapHoverTooltip.h"
#include "Quorrel/viewer/visualizations/TreemapInteraction.h"
#include "Quorrel/viewer/visualizations/TreemapViewState.h"
#include "Quorrel/viewer/visualizations/render/TreemapRenderChoice.h"
#include "Quorrel/viewer/visualizations/render/TreemapLayerPainter.h"
#include "Quorrel/viewer/visualizations/render/TreemapLayerPreparation.h"
#include "Quorrel/viewer/visualizations/ui/SemanticColorLegendOverlay.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/observation/ObservationToken.h"

namespace quorrel {

class TreemapExplainControl;
class TreemapGrowthStatusCard;
class VisualizationBadgeProxy;
class ViewerViewModel;

// The treemap of one viewer window: draws the picture the model published for the zoomed folder
// when it fits this view, with labels, highlights, the selection, the hover tooltip and the Growth
// caption over it; the colour legend, the Growth status card and the Explain control are child
// widgets, the only ones taking the pointer besides the view itself. It never lays anything out:
// every change that shapes the picture asks the window's layout requests for a new one. For the
// other kinds it is not yet drawing, it says so in place of a picture. Main queue only.
class TreemapWidget final : public QWidget {
 public:
  // The window's services the view uses; each outlives it.
  struct Environment {
    Clock& clock;
    Executor& mainQueue;
    NotificationCenter& notifications;
  };

  // What the host may add: the search highlight's state, the storage accounting window, and the
  // item context menu's environment (each may be empty; the menu then has this run's defaults).
  struct Hooks {
    std::function<InvestigationPresentationState()> investigation;
    std::function<void(TreemapCapacityBand)> showStorageAccountingDetails;
    std::function<NodeContextMenu::Environment()> menuEnvironment;
  };

  static constexpr std::string_view kFocusVisualizationNotification = "ca.norrick.Quorrel.focusVisualization";

  // `requests` may be null (nothing is asked for); it lives as long as the model.
  TreemapWidget(std::shared_ptr<ViewerViewModel> model, ViewerRenderRequests* requests,
                std::shared_ptr<UserDefaults> settings, Environment environment, QWidget* parent);
  ~TreemapWidget() override;

  void setHooks(Hooks hooks);
  // Follows the model: asks for a new picture when something that shapes it changed, and brings
  // the overlays up to date. The window calls it after every change of the model.
  void requestPicture();
  // Told after every paint (a benchmark times a published tree to the next paint with it).
  void setPaintObserver(std::function<void()> observer) { paintObserver_ = std::move(observer); }
  // The text shown in place of a picture; empty while a picture is shown.
  QString placeholderText() const;

  const TreemapViewState& viewState() const { return state_; }
  const TreemapInteraction& interaction() const { return interaction_; }
  const std::optional<std::string>& tooltipText() const { return tooltip_.shownText(); }
  // The tiles of the moment: empty while only a fallback picture (or none) is drawn.
  TreemapInteraction::Frame frame() const;
  TreemapAccessibilityText accessibilityText() const;
  // What the passive layers draw now: the labels and highlights as last prepared.
  TreemapLayerPainter::Inputs layerInputs() const;
  // Whether the labels and highlights drawn are those of the picture and state of the moment
  // (they are prepared off the main queue, so they may follow a change a little later).
  bool layersCurrent() const;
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
  std::shared_ptr<const TreemapRender> publishedRender() const;
  TreemapViewFit fit() const;
  TreemapRenderChoice renderChoice() const;
  TreemapObservedInputs observedInputs() const;
  bool isDark() const;
  // Why the zoomed folder has no picture (nothing in it, or nothing taking space), if so.
  std::optional<QString> nothingToDrawText() const;
  TreemapLayerPreparation::Inputs preparationInputs(const TreemapRenderChoice& choice) const;
  // The selection, the capacity tiles under it and what follows the pointer; the selection's
  // rectangles are worked out once for each picture and selection.
  TreemapLayerPainter::Inputs frontLayerInputs(const TreemapRenderChoice& choice) const;
  // Whether prepared layers can stand for the picture now: the same size and scale.
  bool preparedLayersFit(const TreemapLayerPreparation::Layers& layers) const;
  void request(std::optional<TreemapRequestPriority> priority);
  void handle(TreemapTrigger trigger);
  void observeSettings();
  void syncFocus();
  NodeContextMenu contextMenu() const;
  void updateOverlays();
  // Repaints what the tooltip and the Growth caption covered and cover now.
  void updateHover();
  void updateLegend();
  void updateGrowthCard();
  void updateExplainControl();

  std::shared_ptr<ViewerViewModel> model_;
  ViewerRenderRequests* requests_;
  std::shared_ptr<UserDefaults> settings_;
  Environment environment_;
  Hooks hooks_;
  TreemapViewState state_;
  TreemapInteraction interaction_;
  TreemapHoverTooltip tooltip_;
  std::optional<TreemapObservedInputs> observed_;  // while on screen
  std::optional<std::optional<Timestamp>> observedEarliestDate_;
  std::vector<NotificationObserverToken> notificationTokens_;
  SemanticColorLegendOverlay legend_;
  QPointer<TreemapGrowthStatusCard> growthCard_;
  std::optional<DeltaTreemapStatePresentation> growthCardPresentation_;
  TreemapExplainControl* explain_ = nullptr;
  VisualizationBadgeProxy* limitBadge_ = nullptr;  // the "Highlight limited" badge's tooltip and speech
  TreemapLayerPreparation preparation_;
  // Counts the changes of the selection, whose sets are too large to compare at every paint.
  std::uint64_t selectionRevision_ = 0;
  std::vector<ObservationToken> selectionTokens_;
  struct SelectionRects {
    const TreemapRender* render = nullptr;
    std::uint64_t revision = 0;
    QSizeF size;
    std::vector<LayoutRect> selection;
    std::vector<LayoutRect> capacityTiles;
  };
  mutable std::optional<SelectionRects> selectionRects_;
  QRect hoverPainted_;  // what the last paint's tooltip and caption covered
  std::function<void()> paintObserver_;
};

}  // namespace quorrel
