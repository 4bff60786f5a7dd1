/*
 * Paints laid-out sunburst slices into one transparent picture and returns it with legend entries.
 * For each slice that passes the arc-length test, renderBitmap looks up the facts by slice id,
 * builds the outline path, picks a style, then fills and strokes the path. The style comes from
 * fileKindStyle in file-kind mode and from SunburstSemanticState in the other modes. That state
 * lives for one render and gathers the top-folder legend while slices are styled, so the legend is
 * read after painting. Slices are painted in the order given, later ones over earlier ones.
 */
#include "Quorrel/layout/render/SunburstRasterizer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <map>
#include <numbers>
#include <string_view>

#include <QPainter>
#include <QPen>

#include "Quorrel/layout/FileKindPalette.h"
#include "Quorrel/layout/render/LayoutRaster.h"
#include "Quorrel/layout/SemanticColorLegendAccumulator.h"
#include "Quorrel/layout/SemanticColorPolicy.h"

namespace quorrel {

namespace {

constexpr double kSunburstDimmed = 0.18;

// Keeps the sign: pi / 2 gives 90, and callers negate the result where Qt's arcs need it.
double sunburstQtDegrees(double radians) { return radians * 180 / std::numbers::pi; }

// The name is a view into the slice-info record or the slice's id, so a value of this type must
// not outlive its source.
struct SunburstSliceIdentity {
  std::string_view name;
  NodeKind kind;
};

SunburstSliceIdentity sliceIdentity(const SunburstLaidOutSlice& slice, const SunburstLayoutEngine::SliceInfo* info) {
  return info ? SunburstSliceIdentity{info->name, info->kind} : SunburstSliceIdentity{slice.id, NodeKind::file};
}

// Whether the slice is of the singled-out kind, and the dimming factor that follows.
struct SunburstHighlight {
  bool matched = false;
  double factor = 1;
};

SunburstHighlight highlightOf(const SunburstLaidOutSlice& slice, SunburstSliceIdentity identity,
                      std::optional<FileKindCategory> highlighted) {
  // With nothing singled out a slice counts as unmatched but keeps factor 1, so it gets the
  // ordinary stroke undimmed.
  if (!highlighted) {
    return {};
  }
  const bool matched = FileKindPalette::categoryForBundlePath(identity.name, identity.kind, slice.id) == *highlighted;
  return {matched, matched ? 1 : kSunburstDimmed};
}

// The semantic colours of one picture: descriptors, the top-folder legend and a colour per swatch.
class SunburstSemanticState {
 public:
  explicit SunburstSemanticState(const SunburstRasterizer::Request& request)
      : request_(request), referenceDate_(std::chrono::seconds(request.semanticReferenceTime)) {
    // Below 1 the horizon stays empty, so the policy receives no horizon at all instead of a date
    // near the epoch.
    if (request.semanticAgeHorizonTime >= 1) {
      ageHorizonDate_ = Timestamp(std::chrono::seconds(request.semanticAgeHorizonTime));
    }
  }

  // Besides choosing colours this records the descriptor for the top-folder legend, so it has to
  // run for every painted slice before legend() is called. Without an info record, default facts
  // are used.
  SunburstSliceStyle style(const SunburstLaidOutSlice& slice, const SunburstLayoutEngine::SliceInfo* info,
                           SunburstHighlight highlight) {
    const SemanticColorMode mode = request_.semanticColorMode;
    const SemanticColorFacts facts = info ? info->semanticColorFacts(mode, slice.id) : SemanticColorFacts{};
    const SemanticColorDescriptor descriptor =
        SemanticColorPolicy::descriptor(facts, mode, request_.colorTheme, referenceDate_, ageHorizonDate_);
    if (mode == SemanticColorMode::topFolder) {
      topFolderLegend_.add(descriptor);
    }
    QColor fill = color(descriptor.swatch);
    // This replaces the alpha instead of multiplying it, so the swatch's opacity has to be applied
    // again: 0.5 on a dimmed slice gives 0.5 * 0.18 = 0.09. The fill is a copy, so the cached
    // colour stays undimmed.
    fill.setAlphaF(static_cast<float>(descriptor.swatch.opacity * highlight.factor));
    if (highlight.matched) {
      return {fill, LayoutRaster::rgba(1, 1, 1, 0.78), 1.5};
    }
    return {fill, LayoutRaster::rgba(0, 0, 0, 0.24 * highlight.factor), 0.6};
  }

  std::vector<SemanticColorDescriptor> legend() const {
    if (request_.semanticColorMode == SemanticColorMode::topFolder) {
      return topFolderLegend_.entries(true, request_.colorTheme);
    }
    return SemanticColorPolicy::legendDescriptors(request_.semanticColorMode, request_.colorTheme, {});
  }

 private:
  QColor color(const SemanticColorSwatch& swatch) {
    const std::array<double, 4> key{swatch.lightness, swatch.chroma, swatch.hueDegrees, swatch.opacity};
    const auto found = colors_.find(key);
    if (found != colors_.end()) {
      return found->second;
    }
    const QColor made = LayoutRaster::srgb(OKLCh{swatch.lightness, swatch.chroma, swatch.hueDegrees}, swatch.opacity);
    colors_.emplace(key, made);
    return made;
  }

  // Held by reference, so the request must outlive this object.
  const SunburstRasterizer::Request& request_;
  Timestamp referenceDate_;
  std::optional<Timestamp> ageHorizonDate_;
  SemanticColorLegendAccumulator topFolderLegend_;
  std::map<std::array<double, 4>, QColor> colors_;
};

void drawSunburstSlice(QPainter& painter, const QPainterPath& path, const SunburstSliceStyle& style) {
  // The stroke is centred on the path and its inner half lies over the fill; filling second would
  // paint over that half.
  painter.fillPath(path, style.fill);
  painter.strokePath(path, QPen(style.stroke, style.strokeWidth));
}

}  // namespace

bool SunburstRasterizer::isDrawn(const SunburstLaidOutSlice& slice) {
  // Arc length is angle times radius: 0.006 radians at radius 200 is 1.2 points and is drawn,
  // 0.004 is 0.8 and is skipped. A NaN length fails the comparison and so counts as drawn.
  return !((slice.endAngle - slice.startAngle) * slice.outerRadius < 1);
}

QPainterPath SunburstRasterizer::outline(LayoutPoint center, const SunburstLaidOutSlice& slice) {
  const double ro = slice.outerRadius;
  const double ri = slice.innerRadius;
  const double s = slice.startAngle;
  const double e = slice.endAngle;
  const QRectF outer(center.x - ro, center.y - ro, 2 * ro, 2 * ro);
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  if (e - s >= SunburstLayout::kFullCircle) {
    // A whole disc or ring: no radial edge, which would draw a seam from its start. The hole
    // runs the other way round, so it stays open in a union of outlines too.
    path.addEllipse(outer);
    if (ri > 0) {
      QPainterPath hole;
      hole.addEllipse(QRectF(center.x - ri, center.y - ri, 2 * ri, 2 * ri));
      path.addPath(hole.toReversed());
    }
    return path;
  }
  // arcTo joins the current point to the start of the arc, so starting at the centre yields the
  // first radial edge; closeSubpath adds the second.
  if (ri == 0) {
    path.moveTo(center.x, center.y);
    path.arcTo(outer, -sunburstQtDegrees(s), -sunburstQtDegrees(e - s));
  } else {
    path.moveTo(center.x + ro * std::cos(s), center.y + ro * std::sin(s));
    // For s = 0 and e = pi / 2 the outer arc starts at 0 and sweeps -90 degrees, ending straight
    // below the centre. The line then steps in to the inner circle at e, and the inner arc sweeps
    // +90 degrees back to s, where closing the path adds the last radial edge.
    path.arcTo(outer, -sunburstQtDegrees(s), -sunburstQtDegrees(e - s));
    path.lineTo(center.x + ri * std::cos(e), center.y + ri * std::sin(e));
    path.arcTo(QRectF(center.x - ri, center.y - ri, 2 * ri, 2 * ri), -sunburstQtDegrees(e), sunburstQtDegrees(e - s));
  }
  path.closeSubpath();
  return path;
}

SunburstSliceStyle SunburstRasterizer::fileKindStyle(const SunburstLaidOutSlice& slice,
                                                     const SunburstLayoutEngine::SliceInfo* info, ColorMode colorMode,
                                                     ColorTheme theme, std::optional<FileKindCategory> highlighted) {
  const SunburstSliceIdentity identity = sliceIdentity(slice, info);
  const SunburstHighlight highlight = highlightOf(slice, identity, highlighted);
  // Directories get a faint wash under a stroke of the same hue, so they read as outlines beside
  // the solid file slices.
  if (FileKindPalette::category(identity.name, identity.kind, slice.id) == FileKindCategory::directory) {
    const OKLCh colour = FileKindPalette::proceduralColor(slice.id, colorMode, theme);
    const double wash = colorMode == ColorMode::dark ? 0.28 : 0.18;
    return {LayoutRaster::srgb(colour, highlight.factor * wash), LayoutRaster::srgb(colour, highlight.factor),
            highlight.matched ? 1.8 : 1.0};
  }
  const OKLCh colour = FileKindPalette::jitteredColor(identity.name, slice.id, identity.kind, colorMode, theme);
  // Outer rings fade by 0.07 per level down to a floor: depth 3 gives 0.79, depth 6 gives 0.58,
  // and from depth 7 on it stays at 0.55.
  const double fade = std::max(1 - 0.07 * static_cast<double>(slice.ringDepth), 0.55);
  const QColor fill = LayoutRaster::srgb(colour, fade * highlight.factor);
  if (highlight.matched) {
    return {fill, LayoutRaster::rgba(1, 1, 1, 0.78), 1.5};
  }
  return {fill, LayoutRaster::rgba(0, 0, 0, 0.2 * highlight.factor), 0.5};
}

SunburstBitmap SunburstRasterizer::renderBitmap(std::span<const SunburstLaidOutSlice> slices,
                                                const SunburstLayoutEngine::SliceInfoMap& info,
                                                const Request& request) {
  SunburstSemanticState semantic(request);
  QImage pixels = LayoutRaster::transparentImage(LayoutRaster::pixelLength(request.width, request.scale),
                                                 LayoutRaster::pixelLength(request.height, request.scale));
  // The size in points is still reported. No slice has been styled yet, so the legend comes
  // straight from the policy and not from the semantic state.
  if (pixels.isNull()) {
    return {std::make_shared<const PointSizedImage>(PointSizedImage{QImage(), request.width, request.height}),
            SemanticColorPolicy::legendDescriptors(request.semanticColorMode, request.colorTheme, {})};
  }
  // The lambda captures locals by reference, which works because the call waits for it to end. The
  // painter is destroyed inside it, so nothing is painting on the image when it is moved into the
  // result.
  LayoutRaster::paintOnQtPoolThread([&] {
    QPainter painter(&pixels);
    painter.setRenderHint(QPainter::Antialiasing);
    // Qt's origin is already the top left with y growing downward: only the scale is applied.
    painter.scale(request.scale, request.scale);
    for (const SunburstLaidOutSlice& slice : slices) {
      // A skipped slice never reaches the semantic state, so a top folder with no slice long
      // enough to draw adds nothing to the legend.
      if (!isDrawn(slice)) {
        continue;
      }
      const auto found = info.find(slice.id);
      const SunburstLayoutEngine::SliceInfo* sliceInfo = found == info.end() ? nullptr : &found->second;
      const QPainterPath path = outline(request.center, slice);
      if (request.semanticColorMode == SemanticColorMode::fileKind) {
        drawSunburstSlice(painter, path,
                          fileKindStyle(slice, sliceInfo, request.colorMode, request.colorTheme,
                                        request.highlightedCategory));
      } else {
        const SunburstHighlight highlight =
            highlightOf(slice, sliceIdentity(slice, sliceInfo), request.highlightedCategory);
        drawSunburstSlice(painter, path, semantic.style(slice, sliceInfo, highlight));
      }
    }
  });
  return {std::make_shared<const PointSizedImage>(PointSizedImage{std::move(pixels), request.width, request.height}),
          semantic.legend()};
}

}  // namespace quorrel
