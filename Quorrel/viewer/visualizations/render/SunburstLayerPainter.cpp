/*
 * Paints the sunburst's picture, then the selection and emphasis marks, then the status badge on
 * top. The marks come from a picture prepared by marksLayer or are drawn on the spot by the same
 * two methods in the same order. Badge geometry comes from a single layout template that walks
 * rows of pieces, and both badgeLayout and paintBadge go through it, so the reported places match
 * the painted ones. Nothing is kept between calls.
 */
#include "Quorrel/viewer/visualizations/render/SunburstLayerPainter.h"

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
  // A prepared picture replaces both marks and is stretched to the view, so it should have been
  // made for the same size. The badge is drawn in either case, because marksLayer leaves it out.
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
  QImage layer((inputs.size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
  // A view of 300 by 200 at scale 2 gets 600 by 400 pixels; with the ratio set, the paint methods
  // below still work in points.
  layer.setDevicePixelRatio(scale);
  // A new QImage has uninitialised pixels, so it must be cleared before anything is blended onto
  // it.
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
  // The default odd-even rule would leave a hole where two wedges overlap.
  wedges.setFillRule(Qt::WindingFill);
  outlines.setFillRule(Qt::WindingFill);
  for (const SunburstSelectionHighlight& highlight : *inputs.selection) {
    wedges.addPath(SunburstRasterizer::outline(inputs.centre, highlight.extendedSlice));
    outlines.addPath(SunburstRasterizer::outline(inputs.centre, highlight.selectedSlice));
  }
  QColor fill = kSunburstSelectionColor;
  fill.setAlphaF(0.18f);
  // As unions: overlapping wedges are tinted once, and only the outer edges are outlined.
  painter.fillPath(wedges.simplified(), fill);
  painter.strokePath(outlines.simplified(), QPen(kSunburstSelectionColor, 4));
}

void SunburstLayerPainter::paintEmphasis(QPainter& painter, const Inputs& inputs) {
  // Only null leaves the disc alone: an emphasis without slices still darkens it. The pen and
  // brush set below stay on the painter, so the caller has to restore or replace them.
  if (inputs.emphasis == nullptr) {
    return;
  }
  const double radius = inputs.radius;
  painter.setPen(Qt::NoPen);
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

namespace {

// One piece of a badge row: a symbol and a text, or a space for the progress indicator.
struct SunburstBadgePiece {
  enum class Kind { category, filter, loading, partial };
  Kind kind;
  std::string_view symbol;
  QString text;
};

QFont sunburstBadgeFont(const QFont& viewFont) {
  QFont font = viewFont;
  // A view font of 13 points gives 11.05 and one of 10 points is held at 9. A font sized in pixels
  // reports -1 here and so ends at 9 too.
  font.setPointSizeF(std::max(font.pointSizeF() * 0.85, 9.0));
  font.setWeight(QFont::DemiBold);
  return font;
}

QString sunburstBadgeText(std::string_view text) {
  // The length is passed because a string_view need not end in a null byte.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The order of pieces here is their order on screen. Loading and partial belong to the filter row,
// so without a filter text neither is shown, whatever the flags say.
std::vector<std::vector<SunburstBadgePiece>> sunburstBadgeRows(const SunburstStatusBadge& badge) {
  using Kind = SunburstBadgePiece::Kind;
  std::vector<std::vector<SunburstBadgePiece>> rows;
  if (badge.categoryText) {
    rows.push_back({{Kind::category, SunburstStatusBadge::categorySymbol, sunburstBadgeText(*badge.categoryText)}});
  }
  if (badge.filterText) {
    std::vector<SunburstBadgePiece> row{
        {Kind::filter, SunburstStatusBadge::filterSymbol, sunburstBadgeText(*badge.filterText)}};
    if (badge.loading) {
      row.push_back({Kind::loading, {}, {}});
    }
    if (badge.partial) {
      row.push_back({Kind::partial, SunburstStatusBadge::partialSymbol, sunburstBadgeText(SunburstStatusBadge::partialText)});
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// Lays the badge's rows out from the top-left corner; `each` sees every piece with its box.
template <class Each>
QRectF sunburstBadgeLayout(const SunburstLayerPainter::Inputs& inputs, Each&& each) {
  const QFontMetricsF metrics(sunburstBadgeFont(inputs.font));
  const double line = std::ceil(metrics.height());
  const auto rows = sunburstBadgeRows(*inputs.badge);
  const auto pieceWidth = [&](const SunburstBadgePiece& piece) {
    if (piece.kind == SunburstBadgePiece::Kind::loading) {
      return line;
    }
    // A square for the symbol as wide as the line is high, a gap of 4, then the text; the progress
    // indicator takes the square alone.
    return line + 4 + metrics.horizontalAdvance(piece.text);
  };
  double contentWidth = 0;
  for (const auto& row : rows) {
    double rowWidth = 0;
    for (const SunburstBadgePiece& piece : row) {
      rowWidth += pieceWidth(piece) + (rowWidth > 0 ? 5 : 0);
    }
    contentWidth = std::max(contentWidth, rowWidth);
  }
  const auto count = static_cast<double>(rows.size());
  const double padding = SunburstLayerPainter::kOverlayPadding;
  // The margins are 9 at each side and 6 above and below: two rows with a line of 14 make a card
  // 28 + 5 + 12 = 45 high.
  const QRectF card(padding, padding, contentWidth + 18, count * line + 5 * (count - 1) + 12);
  double y = card.top() + 6;
  for (const auto& row : rows) {
    double x = card.left() + 9;
    for (const SunburstBadgePiece& piece : row) {
      each(piece, QRectF(x, y, pieceWidth(piece), line));
      x += pieceWidth(piece) + 5;
    }
    y += line + 5;
  }
  return card;
}

}  // namespace

std::optional<SunburstLayerPainter::BadgeLayout> SunburstLayerPainter::badgeLayout(const Inputs& inputs) {
  if (!inputs.badge) {
    return std::nullopt;
  }
  BadgeLayout layout;
  // A place is filled in only when its piece is met, so an absent piece leaves its optional empty.
  layout.card = sunburstBadgeLayout(inputs, [&](const SunburstBadgePiece& piece, const QRectF& box) {
    if (piece.kind == SunburstBadgePiece::Kind::loading) {
      layout.loading = box;
    } else if (piece.kind == SunburstBadgePiece::Kind::partial) {
      layout.partial = box;
    }
  });
  return layout;
}

void SunburstLayerPainter::paintBadge(QPainter& painter, const Inputs& inputs) {
  if (!inputs.badge) {
    return;
  }
  const QFont font = sunburstBadgeFont(inputs.font);
  const double line = std::ceil(QFontMetricsF(font).height());
  // The card has to be painted beneath the pieces, but its size is known only once the layout
  // returns. The pieces are therefore copied, as the rows they come from are gone by then.
  std::vector<std::pair<SunburstBadgePiece, QRectF>> pieces;
  const QRectF card = sunburstBadgeLayout(
      inputs, [&](const SunburstBadgePiece& piece, const QRectF& box) { pieces.emplace_back(piece, box); });
  painter.setPen(Qt::NoPen);
  painter.setBrush(inputs.material);
  painter.drawRoundedRect(card, 8, 8);
  painter.setFont(font);
  for (const auto& [piece, box] : pieces) {
    if (piece.kind == SunburstBadgePiece::Kind::loading) {
      continue;  // the view's progress indicator stands there
    }
    const QColor color = piece.kind == SunburstBadgePiece::Kind::partial ? QColor(255, 149, 0) : inputs.text;
    SymbolIcons::tinted(piece.symbol, color).paint(&painter, QRectF(box.left(), box.top(), line, line).toAlignedRect());
    painter.setPen(color);
    // The line height must equal the layout's, since it splits the box again: a box 60 wide with a
    // line of 14 leaves 60 - 14 - 4 + 1 = 43 for a text measured at 42.
    painter.drawText(QRectF(box.left() + line + 4, box.top(), box.width() - line - 4 + 1, line), Qt::AlignVCenter,
                     piece.text);
  }
}

}  // namespace quorrel
