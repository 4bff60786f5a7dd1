#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Quorrel/viewer/layoutjobs/render/VisualizationRenderEngine.h"
#include "Quorrel/viewer/visualizations/IcicleInteraction.h"
#include "Quorrel/viewer/visualizations/TreemapViewState.h"
#include "Quorrel/viewer/visualizations/ui/TreemapWidget.h"
#include "Quorrel/viewer/window/NodeContextMenu.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/notifications/NotificationCenter.h"

namespace quorrel {

class ViewerViewModel;

// The icicle of the zoomed folder: rows top-down, each item's box as wide as its share of its
// parent, drawn from the picture the model published when it fits this view's folder, size and
// colouring (any index version); the selection is outlined over it. A host places it: no
// visualisation kind of the viewer selects it. It takes no keys. Main queue only.
class IcicleWidget final : public QWidget {
 public:
  using Environment = TreemapWidget::Environment;

  // What a screen reader hears: the folder shown, and how to navigate.
  struct AccessibilityText {
    std::string label;
    std::string value;
    std::string hint;
  };

  // `requests` may be null (nothing is asked for); it lives as long as the model. `menuEnvironment`
  // may be empty: the item context menu then has this run's defaults.
  IcicleWidget(std::shared_ptr<ViewerViewModel> model, ViewerRenderRequests* requests,
               std::shared_ptr<UserDefaults> settings, Environment environment,
               std::function<NodeContextMenu::Environment()> menuEnvironment, QWidget* parent);
  ~IcicleWidget() override;

  // Follows the model: asks for a new picture when something that shapes it changed.
  void requestPicture();

  std::shared_ptr<const IcicleRender> shownRender() const;
  IcicleInteraction::Frame frame() const;
  const IcicleInteraction& interaction() const { return interaction_; }
  // The boxes standing for the selection.
  std::vector<LayoutRect> selectionRects() const;
  AccessibilityText accessibilityText() const;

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
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // The selection's boxes, kept while the render and the selection stay the same.
  struct Marks {
    std::shared_ptr<const IcicleRender> render;
    std::optional<std::set<std::string>> selection;
    std::vector<LayoutRect> rects;
  };

  TreemapViewFit fit() const;
  TreemapObservedInputs observedInputs() const;
  const Marks& marks() const;
  void request();

  std::shared_ptr<ViewerViewModel> model_;
  ViewerRenderRequests* requests_;
  std::shared_ptr<UserDefaults> settings_;
  Environment environment_;
  std::function<NodeContextMenu::Environment()> menuEnvironment_;
  TreemapViewState state_;
  IcicleInteraction interaction_;
  std::optional<TreemapObservedInputs> observed_;  // while on screen
  std::vector<NotificationObserverToken> notificationTokens_;
  mutable Marks marks_;
};

}  // namespace quorrel
