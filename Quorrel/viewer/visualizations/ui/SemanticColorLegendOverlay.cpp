/*
 * Swaps and positions one legend panel inside its host; geometry is set only here, so a resized
 * host has to call again.
 */
#include "Quorrel/viewer/visualizations/ui/SemanticColorLegendOverlay.h"

#include <algorithm>

namespace quorrel {

void SemanticColorLegendOverlay::show(std::optional<SemanticColorLegendContent::Inputs> inputs,
                                      const SemanticColorLegendView::Callbacks& callbacks) {
  if (!inputs) {
    retireVisualizationOverlay(legend_);
    inputs_.reset();
    return;
  }
  // Borrowing the stored date keeps the passing of time alone from making the inputs differ; a
  // real change then takes a fresh date.
  inputs->ageHorizonReferenceDate = inputs_ ? inputs_->ageHorizonReferenceDate : currentTimestamp();
  if (!legend_ || inputs_ != inputs) {
    retireVisualizationOverlay(legend_);
    inputs->ageHorizonReferenceDate = currentTimestamp();
    inputs_ = inputs;
    legend_ = new SemanticColorLegendView(std::move(*inputs), callbacks, &host_);
    legend_->setObjectName(objectName_);
    legend_->show();
  }
  SemanticColorLegendView* legend = legend_.data();
  if (legend == nullptr) {
    return;
  }
  const QSize size = legend->sizeHint();
  const int x = placement_ == Placement::topTrailing ? host_.width() - kPadding - size.width()
                                                      : (host_.width() - size.width()) / 2;
  // In a host 300 high the panel gets at most 300 - 2 * 10 = 280, and never a negative height.
  legend->setGeometry(x, kPadding, size.width(), std::min(size.height(), std::max(host_.height() - 2 * kPadding, 0)));
  legend->raise();
}

}  // namespace quorrel
