/*
 * Paints the treemap in two groups: behind, the picture, labels, highlights and limit badge; in
 * front, the selection, tooltip and growth caption. A caller either draws both with paint, or
 * keeps the back group as an image from backLayers and hands it to paintOver, which then repaints
 * only the front group. The tooltip, caption card and limit badge each have one method that works
 * out their rectangle. Painting uses those methods, and hoverBounds uses the first two, so
 * measured and drawn places agree as long as fonts and margins change together. All state arrives
 * in the inputs.
 */
#include "Quorrel/viewer/visualizations/render/TreemapLayerPainter.h"

#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/viewer/visualizations/render/TreemapQtTextMetrics.h"

namespace quorrel {
namespace {

QRectF treemapQRect(const LayoutRect& rect) { return {rect.x, rect.y, rect.width, rect.height}; }
QRectF treemapQRect(const TreemapLabelLayout::Rect& rect) { return {rect.x, rect.y, rect.width, rect.height}; }

QString treemapQText(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

const QColor kSelectionColour = QColor::fromRgbF(0, 0.85F, 1);
const QColor kSystemCyan = QColor(50, 173, 230);

// The regular material of cards: the window colour, slightly translucent.
QColor treemapMaterial(bool dark) { return dark ? QColor(40, 40, 44, 235) : QColor(246, 246, 248, 235); }
QColor treemapPrimary(bool dark, double opacity) {
  QColor colour = dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
  colour.setAlphaF(static_cast<float>(opacity));
  return colour;
}

// The shadow is the same shape drawn first and 2 lower, so beyond the card it shows mainly as a
// strip below; hoverBounds allows for those 2 points. The painter keeps the border pen and
// material brush afterwards.
void drawTreemapCard(QPainter& painter, const QRectF& rect, bool dark, double borderOpacity, double shadowOpacity,
                     double radius) {
  QColor shadow(0, 0, 0);
  shadow.setAlphaF(static_cast<float>(shadowOpacity));
  painter.setPen(Qt::NoPen);
  painter.setBrush(shadow);
  painter.drawRoundedRect(rect.translated(0, 2), radius, radius);
  painter.setBrush(treemapMaterial(dark));
  painter.setPen(QPen(treemapPrimary(dark, borderOpacity), 0.5));
  painter.drawRoundedRect(rect, radius, radius);
}

}  // namespace

QPointF TreemapLayerPainter::tooltipCentre(QPointF pointer, QSizeF size) {
  const double w = size.width();
  // Keeps the centre 80 from either side, 24 below the pointer and at least 16 above the bottom.
  // In a view of 300 by 200, a pointer at (290, 190) gives (220, 184). Under 160 wide, both side
  // limits become 80, so x is 80 wherever the pointer is.
  return {std::min(std::max(pointer.x(), 80.0), std::max(w - 80, 80.0)),
          std::min(pointer.y() + 24, size.height() - 16)};
}

QRectF TreemapLayerPainter::tooltipRect(QPointF centre, QSizeF box, QSizeF size) {
  // Centred where the rule puts it, then moved in from any edge it would cross: a wide tooltip
  // near a side of the view would otherwise hang past it.
  const auto inside = [](double start, double length, double limit) {
    // The far edge is applied first and zero last, so a box longer than the view starts at 0 and
    // overruns only the far side. With a limit of 300, a start of 250 and length of 100 give 200;
    // a length of 400 gives -100, raised to 0.
    return std::max(0.0, std::min(start, limit - length));
  };
  return {inside(centre.x() - box.width() / 2, box.width(), size.width()),
          inside(centre.y() - box.height() / 2, box.height(), size.height()), box.width(), box.height()};
}

void TreemapLayerPainter::paint(QPainter& painter, const Inputs& inputs) {
  painter.setRenderHint(QPainter::Antialiasing);
  paintBackLayers(painter, inputs);
  paintFrontLayers(painter, inputs);
}

QImage TreemapLayerPainter::backLayers(const Inputs& inputs, qreal scale, const QColor& background) {
  // Opaque, so drawing it is a copy rather than a blend of every pixel.
  QImage image(static_cast<int>(std::ceil(inputs.size.width() * scale)),
               static_cast<int>(std::ceil(inputs.size.height() * scale)), QImage::Format_RGB32);
  // The pixel size was rounded up, so a width of 100.3 at scale 2 gets 201 pixels and no strip is
  // left uncovered. Setting the ratio lets paintBackLayers keep working in points.
  image.setDevicePixelRatio(scale);
  // The new image's pixels are uninitialised, and this colour is what shows wherever no picture is
  // drawn.
  image.fill(background);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  paintBackLayers(painter, inputs);
  // The painter has to let go of the image before it is handed to the caller.
  painter.end();
  return image;
}

void TreemapLayerPainter::paintOver(QPainter& painter, const QImage& back, const Inputs& inputs) {
  // No target size is given, so the image's own pixel ratio sets its extent: 600 pixels at ratio 2
  // cover 300 points. The image must therefore come from the current view size.
  painter.drawImage(QPointF(0, 0), back);
  painter.setRenderHint(QPainter::Antialiasing);
  paintFrontLayers(painter, inputs);
}

void TreemapLayerPainter::paintBackLayers(QPainter& painter, const Inputs& inputs) {
  if (inputs.drawn != nullptr && inputs.drawn->bitmap && !inputs.drawn->bitmap->pixels.isNull()) {
    painter.save();
    // The picture is stretched to the view whatever its pixel size, and smoothing matters when the
    // two differ.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), inputs.size), inputs.drawn->bitmap->pixels);
    painter.restore();
  }
  // The labels come before the highlights so that the veils dim them with the map. When a category
  // and a filter are both set, the veils stack: 0.48 x 0.54 leaves about 26 percent of the
  // brightness, and the filter's veil also covers the limit badge.
  paintLabels(painter, inputs);
  if (inputs.category) {
    paintHighlight(painter, inputs, *inputs.category, false);
    paintLimitBadge(painter, inputs);
  }
  if (inputs.filter) {
    paintHighlight(painter, inputs, *inputs.filter, true);
  }
}

void TreemapLayerPainter::paintFrontLayers(QPainter& painter, const Inputs& inputs) {
  if (!inputs.selection.empty()) {
    paintSelection(painter, inputs);
  }
  // Both are needed, since tooltipBox reads the text and the pointer without checking them;
  // hoverBounds tests the same pair.
  if (inputs.tooltip && inputs.hover) {
    paintTooltip(painter, inputs);
  }
  if (inputs.growthCaption) {
    paintGrowthCaption(painter, inputs);
  }
}

void TreemapLayerPainter::paintLabels(QPainter& painter, const Inputs& inputs) {
  const QFont labelFont = TreemapQtTextMetrics::font({inputs.labelFontSize, TreemapFont::Weight::medium});
  const QFont nameFont = TreemapQtTextMetrics::font(TreemapLabelLayout::kCapacityNameFont);
  const QFont detailFont = TreemapQtTextMetrics::font(TreemapLabelLayout::kCapacityDetailFont);
  const QColor primary = inputs.dark ? QColor(255, 255, 255) : QColor(0, 0, 0, 217);
  const QColor secondary = inputs.dark ? QColor(255, 255, 255, 140) : QColor(0, 0, 0, 128);
  constexpr int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
  for (const auto& label : inputs.labels) {
    // A capacity label takes the place of the plain one: its own name and detail rectangles are
    // used, and its ink follows the light or dark mode, while plain labels are white in both.
    if (const auto& capacity = label.capacityLabel) {
      painter.setFont(nameFont);
      painter.setPen(primary);
      painter.drawText(treemapQRect(capacity->nameRect), flags, treemapQText(capacity->name));
      if (capacity->detail && capacity->detailRect) {
        painter.setFont(detailFont);
        painter.setPen(secondary);
        painter.drawText(treemapQRect(*capacity->detailRect), flags, treemapQText(*capacity->detail));
      }
      continue;
    }
    painter.setFont(labelFont);
    painter.setPen(Qt::white);
    painter.drawText(treemapQRect(label.rect), flags, treemapQText(label.text));
  }
}

void TreemapLayerPainter::paintHighlight(QPainter& painter, const Inputs& inputs, const TreemapHighlights::Lit& lit,
                                         bool filter) {
  // The veil covers the lit tiles too; they stand out only through the white fill and outline laid
  // over it.
  painter.fillRect(QRectF(QPointF(0, 0), inputs.size), QColor::fromRgbF(0, 0, 0, filter ? 0.46F : 0.52F));
  const QColor fill = QColor::fromRgbF(1, 1, 1, filter ? 0.14F : 0.13F);
  QColor stroke = filter ? kSystemCyan : QColor(255, 255, 255);
  stroke.setAlphaF(filter ? 0.9F : 0.88F);
  const double inset = filter ? 0.6 : 0.75;
  const double line = filter ? 1.2 : 1.5;
  // Thousands of tiles: the fills and the outlines each go in one batched call, and each outline
  // is four filled bands (top and bottom across, the sides between), which the raster engine
  // fills far faster than it strokes; axis-aligned, they need no antialiasing.
  QList<QRectF> fills;
  QList<QRectF> bands;
  fills.reserve(static_cast<qsizetype>(lit.rects.size()));
  bands.reserve(static_cast<qsizetype>(lit.rects.size() * 4));
  for (const LayoutRect& rect : lit.rects) {
    fills.push_back(treemapQRect(rect));
    const QRectF outline = treemapQRect(rect).adjusted(inset, inset, -inset, -inset);
    // The inset is half the line, so the outer edge falls back on the tile's own edge. For a
    // category, 0.75 in and 0.75 out makes the bands cover 0 to 1.5 inside the tile.
    const QRectF outer = outline.adjusted(-line / 2, -line / 2, line / 2, line / 2);
    // A category tile 10 high leaves 10 - 3 = 7 for the sides. One 2 high would give -1, which is
    // held at 0, leaving just the top and bottom bands.
    const double side = std::max(outer.height() - 2 * line, 0.0);
    bands.push_back({outer.left(), outer.top(), outer.width(), line});
    bands.push_back({outer.left(), outer.bottom() - line, outer.width(), line});
    // The sides start below the top band and end above the bottom one, because the colour is
    // translucent and overlapping corners would look denser.
    bands.push_back({outer.left(), outer.top() + line, line, side});
    bands.push_back({outer.right() - line, outer.top() + line, line, side});
  }
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawRects(fills);
  painter.setBrush(stroke);
  painter.drawRects(bands);
  painter.restore();
}

std::optional<QRectF> TreemapLayerPainter::limitBadgeRect(const Inputs& inputs) {
  // Only a category can show this badge; a filter's highlight never does.
  if (!inputs.category || !inputs.category->limited) {
    return std::nullopt;
  }
  const QFontMetricsF metrics(TreemapQtTextMetrics::font(kLimitBadgeFont));
  const double line = std::ceil(metrics.height());
  // With a line of 15 and a text of 100, the badge is 15 + 4 + 100 + 18 = 137 wide and 27 high: 9
  // at each end, 6 above and below.
  const QSizeF badge(line + 4 + metrics.horizontalAdvance(QString::fromUtf8(kLimitBadgeText.data(), kLimitBadgeText.size())) + 18,
                     line + 12);
  return QRectF(inputs.size.width() - kOverlayPadding - badge.width(), kOverlayPadding, badge.width(), badge.height());
}

void TreemapLayerPainter::paintLimitBadge(QPainter& painter, const Inputs& inputs) {
  const std::optional<QRectF> badge = limitBadgeRect(inputs);
  if (!badge) {
    return;
  }
  const QFont font = TreemapQtTextMetrics::font(kLimitBadgeFont);
  const double line = std::ceil(QFontMetricsF(font).height());
  painter.setPen(Qt::NoPen);
  painter.setBrush(treemapMaterial(inputs.dark));
  painter.drawRoundedRect(*badge, badge->height() / 2, badge->height() / 2);
  const QColor ink = treemapPrimary(inputs.dark, 0.85);
  const QRectF symbol(badge->left() + 9, badge->top() + 6, line, line);
  SymbolIcons::tinted("exclamationmark.triangle.fill", ink).paint(&painter, symbol.toAlignedRect());
  painter.setFont(font);
  painter.setPen(ink);
  // Undoes the sum in limitBadgeRect: 137 less 9, 15, 4 and 9 leaves the 100 measured for the
  // text. A margin changed in one place must change in the other.
  painter.drawText(QRectF(symbol.right() + 4, symbol.top(), badge->right() - 9 - symbol.right() - 4, line),
                   Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(kLimitBadgeText.data(), kLimitBadgeText.size()));
}

void TreemapLayerPainter::paintSelection(QPainter& painter, const Inputs& inputs) {
  painter.save();
  QPainterPath clip;
  // Under the odd-even rule a capacity tile within the view is crossed twice and so drops out of
  // the clip, which keeps the selection's tint and outline off it. The tiles must not overlap: an
  // area in two of them would count three times and be painted again.
  clip.setFillRule(Qt::OddEvenFill);
  clip.addRect(QRectF(QPointF(0, 0), inputs.size));
  for (const LayoutRect& tile : inputs.capacityTiles) {
    clip.addRect(treemapQRect(tile));
  }
  // Replaces any clip the caller had set through the painter, until the restore below brings it
  // back.
  painter.setClipPath(clip);
  QPainterPath fill;
  QPainterPath stroke;
  for (const LayoutRect& rect : inputs.selection) {
    // Each rectangle should be passed once: this path also fills odd-even, so a repeated one would
    // cancel its own tint.
    fill.addRect(treemapQRect(rect));
    stroke.addRect(treemapQRect(rect).adjusted(2, 2, -2, -2));
  }
  QColor translucent = kSelectionColour;
  translucent.setAlphaF(0.28F);
  painter.fillPath(fill, translucent);
  painter.strokePath(stroke, QPen(kSelectionColour, 4));
  painter.restore();
}

// Measuring and drawing both take the font from here; with different fonts the shortened text
// might not fit its box.
QFont TreemapLayerPainter::tooltipFont() {
  QFont font = TreemapQtTextMetrics::font({10, TreemapFont::Weight::regular});
  font.setStyleHint(QFont::Monospace);
  font.setFamily(QStringLiteral("monospace"));
  return font;
}

// Besides the box, this hands back through `text` the shortened string that is to be drawn in it.
QRectF TreemapLayerPainter::tooltipBox(const Inputs& inputs, QString& text) {
  const QFontMetricsF metrics(tooltipFont());
  // The view less 24, but held between 120 and 460: a view 300 wide allows 276, one 100 wide still
  // 120, one 800 wide 460.
  const double maximumWidth = std::min(std::max(inputs.size.width() - 24, 120.0), 460.0);
  // The 16 is the 8 at each side that paintTooltip insets by. Cutting in the middle keeps both
  // ends of the text readable.
  text = metrics.elidedText(treemapQText(*inputs.tooltip), Qt::ElideMiddle, maximumWidth - 16);
  const QSizeF box(std::min(metrics.horizontalAdvance(text) + 16, maximumWidth), metrics.height() + 10);
  const QPointF centre = tooltipCentre(*inputs.hover, inputs.size);
  return tooltipRect(centre, box, inputs.size);
}

QRectF TreemapLayerPainter::captionCard(const Inputs& inputs) {
  const double titleLine = QFontMetricsF(TreemapQtTextMetrics::font(kCaptionTitleFont)).height();
  const double line = QFontMetricsF(TreemapQtTextMetrics::font(kCaptionBodyFont)).height();
  // From the top: margin, title, gap, status, gap, three rows with two gaps of 2, margin. A title
  // line of 16 and a body line of 13 give 9 + 16 + 5 + 13 + 5 + 39 + 4 + 9 = 100.
  // paintGrowthCaption walks down by the same steps, so the two must change together.
  const double height = 9 + titleLine + 5 + line + 5 + 3 * line + 2 * 2 + 9;
  return {kOverlayPadding, inputs.size.height() - kOverlayPadding - height, kCaptionWidth, height};
}

QRectF TreemapLayerPainter::hoverBounds(const Inputs& inputs) {
  // Uniting a null rectangle with another yields the other, so a caption alone does not stretch
  // the bounds to the origin.
  QRectF bounds;
  if (inputs.tooltip && inputs.hover) {
    QString text;
    bounds = tooltipBox(inputs, text);
  }
  if (inputs.growthCaption) {
    bounds |= captionCard(inputs).adjusted(0, 0, 0, 2);  // its shadow lies 2 points lower
  }
  // Antialiased edges reach past the shapes' bounds.
  return bounds.isEmpty() ? QRectF() : bounds.adjusted(-1, -1, 1, 1);
}

void TreemapLayerPainter::paintTooltip(QPainter& painter, const Inputs& inputs) {
  QString text;
  const QRectF rect = tooltipBox(inputs, text);
  const QFont font = tooltipFont();
  painter.setPen(Qt::NoPen);
  painter.setBrush(treemapMaterial(inputs.dark));
  painter.drawRoundedRect(rect, 6, 6);
  painter.setFont(font);
  painter.setPen(treemapPrimary(inputs.dark, 0.9));
  painter.drawText(rect.adjusted(8, 5, -8, -5), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

void TreemapLayerPainter::paintGrowthCaption(QPainter& painter, const Inputs& inputs) {
  const DeltaTreemapTilePresentation& caption = *inputs.growthCaption;
  const QFont title = TreemapQtTextMetrics::font(kCaptionTitleFont);
  const QFont status = TreemapQtTextMetrics::font({10, TreemapFont::Weight::medium});
  const QFont body = TreemapQtTextMetrics::font(kCaptionBodyFont);
  const QFont bold = TreemapQtTextMetrics::font({10, TreemapFont::Weight::semibold});
  const double titleLine = QFontMetricsF(title).height();
  const double line = QFontMetricsF(body).height();
  const QRectF card = captionCard(inputs);
  drawTreemapCard(painter, card, inputs.dark, 0.14, 0.18, 9);
  const QColor text = treemapPrimary(inputs.dark, 0.9);
  double y = card.top() + 9;
  const double x = card.left() + 9;
  const double width = card.width() - 18;
  // The title row leads with the change's symbol, 6 points before the name.
  const double symbolSide = std::round(titleLine);
  SymbolIcons::tinted(caption.symbolName, text)
      .paint(&painter, QRectF(x, y, symbolSide, symbolSide).toAlignedRect());
  const double titleX = x + symbolSide + 6;
  const double titleWidth = width - symbolSide - 6;
  painter.setPen(text);
  painter.setFont(title);
  painter.drawText(QRectF(titleX, y, titleWidth, titleLine), Qt::AlignLeft | Qt::TextSingleLine,
                   QFontMetricsF(title).elidedText(treemapQText(caption.title), Qt::ElideRight, titleWidth));
  y += titleLine + 5;
  painter.setFont(status);
  painter.drawText(QRectF(x, y, width, line), Qt::AlignLeft | Qt::TextSingleLine, treemapQText(caption.status));
  y += line + 5;
  const std::array<std::pair<const char*, const std::string*>, 3> rows{
      {{"Current", &caption.current}, {"Starting scan", &caption.baseline}, {"Change", &caption.delta}}};
  // The values line up in a column set by the longest of the three captions, measured in the font
  // that draws them, plus a gap of 8. A longer caption would have to be measured here instead.
  const double column = QFontMetricsF(body).horizontalAdvance(QStringLiteral("Starting scan")) + 8;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    painter.setFont(body);
    painter.drawText(QRectF(x, y, column, line), Qt::AlignLeft, QString::fromUtf8(rows[row].first));
    // Only the change's value, in the last row, is set in the heavier font; the row height stays
    // that of the body font, as captionCard assumes.
    painter.setFont(row == 2 ? bold : body);
    painter.drawText(QRectF(x + column, y, width - column, line), Qt::AlignLeft | Qt::TextSingleLine,
                     treemapQText(*rows[row].second));
    y += line + 2;
  }
}

}  // namespace quorrel
