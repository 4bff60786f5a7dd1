#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "Quorrel/layout/SemanticColorLegendContent.h"
#include "Quorrel/viewer/visualizations/ui/SemanticColorLegendView.h"

namespace quorrel {

// Takes an overlay off its view at once and deletes it later: its own control may be what
// replaced it, and is still running.
template <class Overlay>
void retireVisualizationOverlay(QPointer<Overlay>& overlay) {
  if (overlay) {
    overlay->hide();
    overlay->setParent(nullptr);
    overlay->deleteLater();
  }
  overlay = nullptr;
}

// The colour legend floating over a visualisation: built again only when what it shows changes
// (the reference date of its horizon is kept meanwhile), placed at the top of the host.
class SemanticColorLegendOverlay {
 public:
  enum class Placement { topTrailing, topCentre };

  SemanticColorLegendOverlay(QWidget& host, QString objectName, Placement placement)
      : host_(host), objectName_(std::move(objectName)), placement_(placement) {}

  // Hides the legend with none; else shows it for `inputs` (their reference date is filled here).
  void show(std::optional<SemanticColorLegendContent::Inputs> inputs, const SemanticColorLegendView::Callbacks& callbacks);
  SemanticColorLegendView* view() const { return legend_; }

  static constexpr int kPadding = 10;

 private:
  QWidget& host_;
  QString objectName_;
  Placement placement_;
  QPointer<SemanticColorLegendView> legend_;
  std::optional<SemanticColorLegendContent::Inputs> inputs_;
};

}  // namespace quorrel
