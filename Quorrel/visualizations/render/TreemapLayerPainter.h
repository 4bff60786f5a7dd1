#pragma once

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QSizeF>

#include <cstdint>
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

  // The back layers (picture, labels, highlights and their badge) drawn once into an image and
  // reused while they stay the same: a highlight of thousands of translucent tiles costs a large
  // window tens of milliseconds to fill, and the view repaints for every pointer move.
  class Cache {
   public:
    std::int64_t drawCount() const noexcept { return drawCount_; }

   private:
    friend struct TreemapLayerPainter;
    bool holds(const Inputs& inputs, qint64 pictureKey, qreal scale) const;

    std::optional<Inputs> inputs_;  // the back layers' inputs only
    qint64 pictureKey_ = 0;
    QImage image_;
    std::int64_t drawCount_ = 0;
  };

  static void paint(QPainter& painter, const Inputs& inputs);
  // The same picture, with the back layers taken from `cache` when it holds them.
  static void paint(QPainter& painter, const Inputs& inputs, Cache& cache);

  static constexpr double kOverlayPadding = 10;
  static constexpr double kCaptionWidth = 310;
  // The tooltip's centre for the pointer at `pointer` in a view of `size`.
  static QPointF tooltipCentre(QPointF pointer, QSizeF size);

 private:
  static void paintBackLayers(QPainter& painter, const Inputs& inputs);
  static void paintFrontLayers(QPainter& painter, const Inputs& inputs);
  static void paintLabels(QPainter& painter, const Inputs& inputs);
  static void paintHighlight(QPainter& painter, const Inputs& inputs, const TreemapHighlights::Lit& lit, bool filter);
  static void paintLimitBadge(QPainter& painter, const Inputs& inputs);
  static void paintSelection(QPainter& painter, const Inputs& inputs);
  static void paintTooltip(QPainter& painter, const Inputs& inputs);
  static void paintGrowthCaption(QPainter& painter, const Inputs& inputs);
};

}  // namespace quorrel
