#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/growth/DeltaTreemapTilePresentation.h"
#include "Quorrel/layout/render/TreemapRender.h"
#include "Quorrel/viewer/visualizations/TreemapHighlights.h"
#include "Quorrel/viewer/visualizations/TreemapLabelLayout.h"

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
  // The back layers (picture, labels, highlights and their badge) alone, drawn at `scale` over
  // `background` into an opaque image: what the view prepares off the main queue, since a
  // highlight of thousands of translucent tiles takes a large window tens of milliseconds to fill.
  static QImage backLayers(const Inputs& inputs, qreal scale, const QColor& background);
  // The same picture as paint(), its back layers taken from `back` (made by backLayers from the
  // same inputs) and only the front ones drawn.
  static void paintOver(QPainter& painter, const QImage& back, const Inputs& inputs);

  static constexpr double kOverlayPadding = 10;
  static constexpr double kCaptionWidth = 310;
  static constexpr std::string_view kLimitBadgeText = "Highlight limited";
  // Where the "Highlight limited" badge lies in the top-trailing corner; none unless the
  // file-kind highlight was cut at its limit.
  static std::optional<QRectF> limitBadgeRect(const Inputs& inputs);
  // The tooltip's centre for the pointer at `pointer` in a view of `size`.
  static QPointF tooltipCentre(QPointF pointer, QSizeF size);
  // What the layers that follow the pointer (the tooltip, the Growth caption) cover; empty when
  // neither is drawn. The view repaints only this, before and after a move.
  static QRectF hoverBounds(const Inputs& inputs);
  // The tooltip's box of `box` size around `centre`, moved wholly inside a view of `size` where
  // it fits.
  static QRectF tooltipRect(QPointF centre, QSizeF box, QSizeF size);

 private:
  static void paintBackLayers(QPainter& painter, const Inputs& inputs);
  static void paintFrontLayers(QPainter& painter, const Inputs& inputs);
  static void paintLabels(QPainter& painter, const Inputs& inputs);
  static void paintHighlight(QPainter& painter, const Inputs& inputs, const TreemapHighlights::Lit& lit, bool filter);
  static void paintLimitBadge(QPainter& painter, const Inputs& inputs);
  static void paintSelection(QPainter& painter, const Inputs& inputs);
  static constexpr TreemapFont kLimitBadgeFont{10, TreemapFont::Weight::semibold};
  static constexpr TreemapFont kCaptionTitleFont{11, TreemapFont::Weight::semibold};
  static constexpr TreemapFont kCaptionBodyFont{10, TreemapFont::Weight::regular};
  static QFont tooltipFont();
  // The tooltip's box, and its text shortened to fit.
  static QRectF tooltipBox(const Inputs& inputs, QString& text);
  static QRectF captionCard(const Inputs& inputs);
  static void paintTooltip(QPainter& painter, const Inputs& inputs);
  static void paintGrowthCaption(QPainter& painter, const Inputs& inputs);
};

}  // namespace quorrel
