#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QPainter>
#include <QSizeF>

#include <optional>
#include <vector>

#include "Quorrel/layout/render/SunburstRender.h"
#include "Quorrel/viewer/visualizations/SunburstHighlights.h"
#include "Quorrel/viewer/visualizations/SunburstStatusBadge.h"

namespace quorrel {

// The passive layers of the sunburst, back to front: the render's picture, the selection wedges,
// the search emphasis (the disc darkened, the emphasised slices lit and outlined) and the status
// badge. None of them takes the pointer.
struct SunburstLayerPainter {
  struct Inputs {
    QSizeF size;  // points
    const SunburstRender* drawn = nullptr;
    LayoutPoint centre;  // the render's origin; without one, the middle of the view
    double radius = 0;   // the disc's
    const std::vector<SunburstSelectionHighlight>* selection = nullptr;
    const SunburstHighlights::Emphasis* emphasis = nullptr;  // only while a search is active
    std::optional<SunburstStatusBadge> badge;
    QFont font;            // the view's; the badge's caption is drawn smaller and semibold
    QColor text;           // the badge's text
    QColor material;       // the badge's background
  };

  // With `marks` (a `marksLayer` of the same inputs), the selection and emphasis are that picture.
  static void paint(QPainter& painter, const Inputs& inputs, const QImage* marks = nullptr);
  // The selection and emphasis alone, drawn once into a transparent picture at `scale`: outlining
  // thousands of arcs costs far more than one paint may, so a view keeps this while its marks
  // stay the same.
  static QImage marksLayer(const Inputs& inputs, double scale);

  static constexpr double kOverlayPadding = 10;

  // Where the status badge lies, with the places of its progress indicator and of its "Partial"
  // piece when it shows them; none without a badge.
  struct BadgeLayout {
    QRectF card;
    std::optional<QRectF> loading;
    std::optional<QRectF> partial;
  };
  static std::optional<BadgeLayout> badgeLayout(const Inputs& inputs);

 private:
  static void paintSelection(QPainter& painter, const Inputs& inputs);
  static void paintEmphasis(QPainter& painter, const Inputs& inputs);
  static void paintBadge(QPainter& painter, const Inputs& inputs);
};

}  // namespace quorrel
