/*
 * Paints icicle boxes into a bitmap in two passes over the same list: first each fill and outline
 * through the rectangle filler, then the labels through a painter, so that no box covers a label
 * drawn earlier. Box positions stay in points, and the scale is applied by the filler and the
 * painter. Both passes get a box's style from the same function, which depends only on its
 * arguments and the theme.
 */
#include "Quorrel/layout/render/IcicleRasterizer.h"

#include <algorithm>

#include <QPainter>
#include <QPen>

#include "Quorrel/widgets/ColorContrast.h"
#include "Quorrel/layout/FileKindPalette.h"
#include "Quorrel/layout/render/LayoutRaster.h"
#include "Quorrel/layout/render/RectFiller.h"
#include "platform/format/DisplayText.h"

namespace quorrel {

namespace {

constexpr double kLabelInset = 4;

QRectF icicleQRect(const LayoutRect& rect) { return {rect.x, rect.y, rect.width, rect.height}; }

// Callers draw only boxes that passed `hasLabel`, so at least 72 by 22 points remain inside the
// insets.
void drawIcicleLabel(QPainter& painter, const QFontMetricsF& metrics, const IcicleLaidOutBox& box,
                     std::string_view name) {
  const QRectF area = icicleQRect(box.rect).adjusted(kLabelInset, kLabelInset, -kLabelInset, -kLabelInset);
  // The first baseline one ascent below the top of the text area, at its left edge; no clipping.
  painter.drawText(QPointF(area.left(), area.top() + metrics.ascent()),
                   IcicleRasterizer::labelText(name, metrics, area.width()));
}

}  // namespace

IcicleBoxStyle IcicleRasterizer::boxStyle(const IcicleLaidOutBox& box, const IcicleLayoutEngine::BoxInfo* info,
                                          ColorMode colorMode, ColorTheme theme) {
  const std::string_view name = info ? std::string_view(info->name) : std::string_view();
  const NodeKind kind = info ? info->kind : NodeKind::file;
  // The box's id serves as its path here. A folder gets a faint fill under a fully opaque outline
  // of the same colour, while other boxes get a stronger fill and a translucent black outline.
  if (FileKindPalette::category(name, kind, box.id) == FileKindCategory::directory) {
    const OKLCh colour = FileKindPalette::proceduralColor(box.id, colorMode, theme);
    const bool thick = box.rect.width >= 20 && box.rect.height >= 20;
    // A folder of 20 by 20 points gets a 1.5 point outline, one of 30 by 10 gets 0.5, and one 0.4
    // wide gets none.
    const double outline = thick ? 1.5 : box.rect.width < 1 ? 0 : 0.5;
    return {LayoutRaster::srgb(colour, colorMode == ColorMode::dark ? 0.28 : 0.18), LayoutRaster::srgb(colour),
            outline};
  }
  const OKLCh colour = FileKindPalette::jitteredColor(name, box.id, kind, colorMode, theme);
  // Each level down takes 7 percent off the opacity until the floor: depth 2 gives 0.86, depth 6
  // gives 0.58, and from depth 7 on (0.51 before the floor) it stays at 0.55.
  const double fade = std::max(1 - 0.07 * static_cast<double>(box.depth), 0.55);
  // A box narrower than a point is all outline: thousands of them side by side would paint their
  // outlines over each other into a black band, so such a box is only filled.
  const double outline = box.rect.width < 1 ? 0 : 0.5;
  return {LayoutRaster::srgb(colour, fade), LayoutRaster::rgba(0, 0, 0, 0.28), outline};
}

QColor IcicleRasterizer::viewBackground(ColorMode colorMode) {
  return colorMode == ColorMode::dark ? LayoutRaster::rgba(0.118, 0.118, 0.125) : LayoutRaster::rgba(1, 1, 1);
}

QColor IcicleRasterizer::labelColor(const IcicleBoxStyle& style, ColorMode colorMode) {
  const auto components = [](const QColor& colour) {
    return SRGBComponents{colour.redF(), colour.greenF(), colour.blueF()};
  };
  // Fills are translucent, so the text colour is chosen for the blend with the view's background.
  // A dark folder colour at 0.18 over white looks pale and needs dark text, which the fill alone
  // would not show.
  const SRGBComponents seen =
      ColorContrast::composited(components(style.fill), style.fill.alphaF(), components(viewBackground(colorMode)));
  return ColorContrast::prefersDarkText(seen) ? LayoutRaster::rgba(0, 0, 0, 0.88) : LayoutRaster::rgba(1, 1, 1);
}

bool IcicleRasterizer::hasLabel(const IcicleLaidOutBox& box, std::string_view name) {
  return box.rect.width >= 80 && box.rect.height >= 30 && !name.empty();
}

QFont IcicleRasterizer::labelFont() {
  QFont font;
  font.setFamilies({QStringLiteral("Helvetica Neue"), QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")});
  font.setWeight(QFont::Medium);
  font.setPixelSize(11);  // the painter draws in points
  return font;
}

QString IcicleRasterizer::labelText(std::string_view name, const QFontMetricsF& metrics, double width) {
  const QString full = QString::fromStdString(displayedName(name));
  if (metrics.horizontalAdvance(full) <= width) {
    return full;
  }
  const QString elided = metrics.elidedText(full, Qt::ElideRight, width);
  return elided.isEmpty() ? full : elided;
}

std::shared_ptr<const PointSizedImage> IcicleRasterizer::renderBitmap(std::span<const IcicleLaidOutBox> boxes,
                                                                      const IcicleLayoutEngine::BoxInfoMap& info,
                                                                      ColorMode colorMode, ColorTheme theme,
                                                                      double width, double height, double scale) {
  // `pixelLength` returns at least 1, so an empty size still gives a one-pixel image; a null image
  // means the size was over the limits or the allocation failed.
  QImage pixels = LayoutRaster::transparentImage(LayoutRaster::pixelLength(width, scale),
                                                 LayoutRaster::pixelLength(height, scale));
  if (pixels.isNull()) {
    // The result is a non-null pointer even without pixels, and it keeps the requested size in
    // points.
    return std::make_shared<const PointSizedImage>(PointSizedImage{QImage(), width, height});
  }
  {
    // Boxes and their outlines are plain rectangles, painted without the painter's per-call cost.
    RectFiller filler(pixels, scale);
    // A box without an entry gives null: it is still painted, styled as a nameless file, but the
    // label pass skips it.
    const auto infoOf = [&](const IcicleLaidOutBox& box) -> const IcicleLayoutEngine::BoxInfo* {
      const auto found = info.find(box.id);
      return found == info.end() ? nullptr : &found->second;
    };
    for (const IcicleLaidOutBox& box : boxes) {
      const IcicleBoxStyle style = boxStyle(box, infoOf(box), colorMode, theme);
      filler.fill(icicleQRect(box.rect), style.fill.rgba());
      if (style.strokeWidth > 0) {
        filler.outline(icicleQRect(box.rect), style.stroke.rgba(), style.strokeWidth);
      }
    }
    // The painter must end before `pixels` is moved into the result, which is why the drawing has
    // a block of its own.
    QPainter painter(&pixels);
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on one unit is a point: at scale 2 a box 80 points wide covers 160 pixels.
    painter.scale(scale, scale);
    const QFont font = labelFont();
    // Text is measured in the same unscaled units as the boxes, so its widths compare directly
    // with box widths.
    const QFontMetricsF metrics(font, &pixels);
    painter.setFont(font);
    for (const IcicleLaidOutBox& box : boxes) {
      const IcicleLayoutEngine::BoxInfo* boxInfo = infoOf(box);
      if (boxInfo != nullptr && hasLabel(box, boxInfo->name)) {
        // The style is worked out again with the arguments of the first pass, so the text colour
        // matches the fill already painted.
        painter.setPen(labelColor(boxStyle(box, boxInfo, colorMode, theme), colorMode));
        drawIcicleLabel(painter, metrics, box, boxInfo->name);
      }
    }
  }
  return std::make_shared<const PointSizedImage>(PointSizedImage{std::move(pixels), width, height});
}

}  // namespace quorrel
