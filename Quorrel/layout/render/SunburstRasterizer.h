#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <QColor>
#include <QPainterPath>

#include "Quorrel/preferences/ColorTheme.h"
#include "Quorrel/layout/FileKindCategory.h"
#include "Quorrel/layout/render/PointSizedImage.h"
#include "Quorrel/layout/SemanticColorDescriptor.h"
#include "Quorrel/preferences/SemanticColorMode.h"
#include "Quorrel/layout/SunburstLayoutEngine.h"

namespace quorrel {

// A rendered sunburst: the picture and the legend entries of its colours.
struct SunburstBitmap {
  std::shared_ptr<const PointSizedImage> image;
  std::vector<SemanticColorDescriptor> legendEntries;
};

// How one slice is painted.
struct SunburstSliceStyle {
  QColor fill;
  QColor stroke;
  double strokeWidth = 0;
};

// Draws sunburst slices around a centre into one bitmap at the display scale (8-bit premultiplied,
// sRGB, antialiased), coloured by file kind or by a semantic mode, dimming all but a singled-out
// file kind. Nothing paints a background. Pure apart from reading the custom theme; any thread.
class SunburstRasterizer {
 public:
  SunburstRasterizer() = delete;

  struct Request {
    LayoutPoint center;
    double width = 0;  // points
    double height = 0;
    double scale = 1;
    ColorMode colorMode = ColorMode::light;
    ColorTheme colorTheme = ColorTheme::casino;
    SemanticColorMode semanticColorMode = SemanticColorMode::fileKind;
    std::int64_t semanticReferenceTime = 0;
    std::int64_t semanticAgeHorizonTime = 0;  // 1 or more: a horizon
    std::optional<FileKindCategory> highlightedCategory;
  };

  static SunburstBitmap renderBitmap(std::span<const SunburstLaidOutSlice> slices,
                                     const SunburstLayoutEngine::SliceInfoMap& info, const Request& request);

  // Whether a slice's outer arc is long enough (one point) to be drawn.
  static bool isDrawn(const SunburstLaidOutSlice& slice);
  // The slice's ring segment in the painter's top-left, y-down space: angles grow clockwise on
  // screen from the right, so they enter Qt's counter-clockwise arcs negated.
  static QPainterPath outline(LayoutPoint center, const SunburstLaidOutSlice& slice);
  // The file-kind colouring of a slice; `info` may be missing (the slice then counts as a file
  // named by its path).
  static SunburstSliceStyle fileKindStyle(const SunburstLaidOutSlice& slice, const SunburstLayoutEngine::SliceInfo* info,
                                          ColorMode colorMode, ColorTheme theme,
                                          std::optional<FileKindCategory> highlighted);
};

}  // namespace quorrel
