/*
 * Paints the sunburst's layers back to front: the picture, the selection, the emphasis and the
 * status badge. The selection and emphasis, together the marks, are painted either directly onto
 * the view or beforehand into a transparent image by marksLayer, which paint then draws in their
 * place. Both routes run the same two functions with antialiasing on. The badge is never part of
 * that image, so it is painted anew each time.
 */
#include "Quorrel/visualizations/render/SunburstLayerPainter.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "Quorrel/layout/render/SunburstRasterizer.h"
#include "Quorrel/symbols/render/SymbolIcons.h"

namespace quorrel {
namespace {

const QColor kSunburstSelectionColor = QColor::fromRgbF(0, 0.85f, 1);

}  // namespace

void SunburstLayerPainter::paint(QPainter& painter, const Inputs& inputs, const QImage* marks) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  if (inputs.drawn != nullptr && inputs.drawn->bitmap && !inputs.drawn->bitmap->pixels.isNull()) {
    // The bitmap is the view's size times its scale: it maps one to one.
    painter.drawImage(QRectF(QPointF(0, 0), inputs.size), inputs.drawn->bitmap->pixels);
  }
  // A given image replaces both marks passes. It is not checked against `inputs`, so the caller
  // must pass one made for the same state.
  if (marks != nullptr) {
    painter.drawImage(QRectF(QPointF(0, 0), inputs.size), *marks);
  } else {
    paintSelection(painter, inputs);
    paintEmphasis(painter, inputs);
  }
  paintBadge(painter, inputs);
  painter.restore();
}

QImage SunburstLayerPainter::marksLayer(const Inputs& inputs, double scale) {
  // Allocated in device pixels: a view of 400 by 300 at scale 2 gets 800 by 600. The device pixel
  // ratio then lets the painter below keep using the view's coordinates.
  QImage layer((inputs.size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
  layer.setDevicePixelRatio(scale);
  // A new QImage holds uninitialised memory, so it is cleared before anything is blended onto it.
  layer.fill(Qt::transparent);
  QPainter painter(&layer);
  painter.setRenderHint(QPainter::Antialiasing);
  paintSelection(painter, inputs);
  paintEmphasis(painter, inputs);
  return layer;
}

void SunburstLayerPainter::paintSelection(QPainter& painter, const Inputs& inputs) {
  if (inputs.selection == nullptr || inputs.selection->empty()) {
    return;
  }
  QPainterPath wedges;
  QPainterPath outlines;
  // With the default odd-even rule, an area covered by two wedges would count as outside and leave
  // a hole.
  wedges.setFillRule(Qt::WindingFill);
  outlines.setFillRule(Qt::WindingFill);
  for (const SunburstSelectionHighlight& highlight : *inputs.selection) {
    // The tint covers the extended slice, while the outline follows the selected slice alone.
    wedges.addPath(SunburstRasterizer::outline(inputs.centre, highlight.extendedSlice));
    outlines.addPath(SunburstRasterizer::outline(inputs.centre, highlight.selectedSlice));
  }
  QColor fill = kSunburstSelectionColor;
  fill.setAlphaF(0.18f);
  // As unions: overlapping wedges are tinted once, and only the outer edges are outlined.
  painter.fillPath(wedges.simplified(), fill);
  // The pen is centred on the edge, so 2 of its 4 units fall on each side.
  painter.strokePath(outlines.simplified(), QPen(kSunburstSelectionColor, 4));
}

void SunburstLayerPainter::paintEmphasis(QPainter& painter, const Inputs& inputs) {
  if (inputs.emphasis == nullptr) {
    return;
  }
  const double radius = inputs.radius;
  painter.setPen(Qt::NoPen);
  // Darkens the whole disc first, so that the emphasised slices stand out when tinted lighter on
  // top. An emphasis without slices still darkens it; only a null one leaves the picture as it is.
  painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.42f));
  painter.drawEllipse(QRectF(inputs.centre.x - radius, inputs.centre.y - radius, 2 * radius, 2 * radius));
  // A slice too thin for the picture to show gets no mark either. The marks are thin lines over
  // flat tints: drawn without antialiasing, thousands of them take a fraction of the time.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.13f));
  painter.setPen(QPen(QColor::fromRgbF(0.196f, 0.678f, 0.902f, 0.8f), 1));
  for (const SunburstLaidOutSlice& slice : inputs.emphasis->slices) {
    if (SunburstRasterizer::isDrawn(slice)) {
      painter.drawPath(SunburstRasterizer::outline(inputs.centre, slice));
    }
  }
  painter.restore();
}

void SunburstLayerPainter::paintBadge(QPainter& painter, const Inputs& inputs) {
  if (!inputs.badge) {
    return;
  }
  const SunburstStatusBadge& badge = *inputs.badge;
  QFont font = inputs.font;
  // 85% of the view's font, but at least 9 points: 12 gives 10.2, while 10 would give 8.5 and is
  // raised to 9.
  font.setPointSizeF(std::max(font.pointSizeF() * 0.85, 9.0));
  font.setWeight(QFont::DemiBold);
  const QFontMetricsF metrics(font);
  // Serves as both the row height and the side of the square symbols.
  const double line = std::ceil(metrics.height());
  struct Piece {
    std::string_view symbol;  // none: text only
    QString text;
    QColor color;
  };
  std::vector<std::vector<Piece>> rows;
  if (badge.categoryText) {
    rows.push_back({{SunburstStatusBadge::categorySymbol, QString::fromStdString(*badge.categoryText), inputs.text}});
  }
  if (badge.filterText) {
    std::vector<Piece> row{{SunburstStatusBadge::filterSymbol, QString::fromStdString(*badge.filterText), inputs.text}};
    // The loading and partial pieces join the filter's row, so neither shows without a filter
    // text.
    if (badge.loading) {
      row.push_back({{}, QStringLiteral("…"), inputs.text});
    }
    if (badge.partial) {
      row.push_back({SunburstStatusBadge::partialSymbol,
                     QString::fromUtf8(SunburstStatusBadge::partialText.data(),
                                       static_cast<qsizetype>(SunburstStatusBadge::partialText.size())),
                     QColor(255, 149, 0)});
    }
    rows.push_back(std::move(row));
  }
  const auto pieceWidth = [&](const Piece& piece) {
    // Must match the steps of `x` in the drawing loop below, or the card no longer fits its rows.
    return (piece.symbol.empty() ? 0 : line + 4) + metrics.horizontalAdvance(piece.text);
  };
  double contentWidth = 0;
  for (const auto& row : rows) {
    double rowWidth = 0;
    for (const Piece& piece : row) {
      // The gap of 5 comes before every piece but the first: widths of 60 and 40 make a row of
      // 105.
      rowWidth += pieceWidth(piece) + (rowWidth > 0 ? 5 : 0);
    }
    contentWidth = std::max(contentWidth, rowWidth);
  }
  const auto count = static_cast<double>(rows.size());
  // Margins of 9 at the sides and 6 above and below, with 5 between rows: two rows of 16 give a
  // height of 32 + 5 + 12 = 49.
  const QRectF card(kOverlayPadding, kOverlayPadding, contentWidth + 18, count * line + 5 * (count - 1) + 12);
  painter.setPen(Qt::NoPen);
  painter.setBrush(inputs.material);
  painter.drawRoundedRect(card, 8, 8);
  painter.setFont(font);
  double y = card.top() + 6;
  for (const auto& row : rows) {
    double x = card.left() + 9;
    for (const Piece& piece : row) {
      if (!piece.symbol.empty()) {
        SymbolIcons::tinted(piece.symbol, piece.color).paint(&painter, QRectF(x, y, line, line).toAlignedRect());
        x += line + 4;
      }
      painter.setPen(piece.color);
      const double width = metrics.horizontalAdvance(piece.text);
      // The spare unit of width keeps rounding from clipping the last glyph; `x` advances by the
      // measured width alone.
      painter.drawText(QRectF(x, y, width + 1, line), Qt::AlignVCenter, piece.text);
      x += width + 5;
    }
    y += line + 5;
  }
}

}  // namespace quorrel
