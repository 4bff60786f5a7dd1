#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <QColor>
#include <QFont>
#include <QFontMetricsF>

#include "Quorrel/preferences/ColorTheme.h"
#include "Quorrel/layout/IcicleLayoutEngine.h"
#include "Quorrel/layout/render/PointSizedImage.h"

namespace quorrel {

// How one box is painted.
struct IcicleBoxStyle {
  QColor fill;
  QColor stroke;
  double strokeWidth = 0;
};

// Draws icicle boxes as they are laid out (a rectangle at the origin) into one bitmap at the
// display scale (8-bit premultiplied, sRGB, antialiased), with the names of boxes large enough
// for a label, each in the text colour that reads on its box. Nothing paints a background. Pure apart from reading the custom theme; any thread
// of an application with a GUI (labels need its fonts).
class IcicleRasterizer {
 public:
  IcicleRasterizer() = delete;

  static std::shared_ptr<const PointSizedImage> renderBitmap(std::span<const IcicleLaidOutBox> boxes,
                                                             const IcicleLayoutEngine::BoxInfoMap& info,
                                                             ColorMode colorMode, ColorTheme theme, double width,
                                                             double height, double scale);

  // `info` may be missing: the box then counts as a file with an empty name.
  static IcicleBoxStyle boxStyle(const IcicleLaidOutBox& box, const IcicleLayoutEngine::BoxInfo* info,
                                 ColorMode colorMode, ColorTheme theme);
  // What the view shows behind the picture in each colour mode.
  static QColor viewBackground(ColorMode colorMode);
  // The label's colour on a box of `style` over the view's background: white on dark boxes, near
  // black on light ones, whichever reads better.
  static QColor labelColor(const IcicleBoxStyle& style, ColorMode colorMode);
  // Labels go only on boxes of at least 80 by 30 points with a name.
  static bool hasLabel(const IcicleLaidOutBox& box, std::string_view name);
  // The label font: medium weight, 11 points, from the first family installed.
  static QFont labelFont();
  // The name cut at the end with "…" to fit `width`; the whole name when cutting leaves nothing.
  static QString labelText(std::string_view name, const QFontMetricsF& metrics, double width);
};

}  // namespace quorrel
