#pragma once

#include <QPainter>
#include <QPointF>
#include <QSizeF>

#include <optional>
#include <string>
#include <vector>

#include "Quorrel/analysiswindows/DeltaTreemapTilePresentation.h"
#include "Quorrel/layout/render/TreemapRender.h"
#include "Quorrel/visualizations/TreemapHighlights.h"
#include "Quorrel/visualizations/TreemapLabelLayout.h"

namespace quorrel {

// The passive layers of the treemap, back to front: the render's picture, the tile labels, the
// file-kind highlight with its "Highlight limited" badge, the search highlight, the selection
// outline, the hover tooltip and the Growth tile caption. None of them takes the pointer.
struct TreemapLayerPainter {
  struct Inputs {
    QSizeF size;  // points
    const TreemapRender* drawn = nullptr;
    std::vector<TreemapLabelLayout::Label> labels;
    double labelFontSize = TreemapLabelLayout::kDefaultFontSize;
    std::optional<TreemapHighlights::Lit> category;
    std::optional<TreemapHighlights::Lit> filter;
    std::vector<LayoutRect> selection;
    std::vector<LayoutRect> capacityTiles;  // never marked by the selection
    std::optional<std::string> tooltip;
    std::optional<QPointF> hover;
    std::optional<DeltaTreemapTilePresentation> growthCaption;
    bool dark = false;
  };

  static void paint(QPainter& painter, const Inputs& inputs);

  static constexpr double kOverlayPadding = 10;
  static constexpr double kCaptionWidth = 310;
  // The tooltip's centre for the pointer at `pointer` in a view of `size`.
  static QPointF tooltipCentre(QPointF pointer, QSizeF size);

 private:
  static void paintLabels(QPainter& painter, const Inputs& inputs);
  static void paintHighlight(QPainter& painter, const Inputs& inputs, const TreemapHighlights::Lit& lit, bool filter);
  static void paintLimitBadge(QPainter& painter, const Inputs& inputs);
  static void paintSelection(QPainter& painter, const Inputs& inputs);
  static void paintTooltip(QPainter& painter, const Inputs& inputs);
  static void paintGrowthCaption(QPainter& painter, const Inputs& inputs);
};

}  // namespace quorrel
