/*
 * Paints a treemap snapshot into one transparent picture and returns it with legend entries.
 * renderBitmap first decides the colours of all ordinary tiles through TileColoring, then paints
 * the tiles in layout order and the container outlines on top. Plain rectangles go through a
 * RectFiller and patterned ones through a QPainter; both write to the same image, so their calls
 * must stay in paint order. The semantic modes collect their legend while colours are decided, so
 * the legend is read last. The pattern functions start their loops at the part of the tile inside
 * the picture.
 */
#include "Quorrel/layout/render/TreemapRasterizer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <limits>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include "Quorrel/layout/FileKindPalette.h"
#include "Quorrel/layout/render/LayoutRaster.h"
#include "Quorrel/layout/OKLCh.h"
#include "Quorrel/layout/render/RectFiller.h"
#include "Quorrel/layout/SemanticColorLegendAccumulator.h"
#include "Quorrel/layout/SemanticColorPolicy.h"
#include "Quorrel/layout/StableStringHash.h"
#include "platform/hash/HashCombine.h"
#include "platform/dispatch/ComputeExecutor.h"

namespace quorrel {

namespace {

using Leaf = TreemapLayoutSnapshot::LaidOutLeaf;

constexpr double kSmallestOutlinedSide = 6;
constexpr double kThickContainerSide = 20;

QColor rgba(double red, double green, double blue, double alpha = 1) {
  return QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue),
                          static_cast<float>(alpha));
}

QColor opaque(const OKLCh& colour) {
  const SRGBComponents rgb = colour.sRGBComponents();
  return rgba(rgb[0], rgb[1], rgb[2]);
}

QRectF qRect(const LayoutRect& rect) { return {rect.x, rect.y, rect.width, rect.height}; }

// Both sides must reach the minimum: a 100 by 5 tile gets no outline, as the line would take up
// much of its height.
bool isOutlined(const LayoutRect& rect) {
  return rect.width >= kSmallestOutlinedSide && rect.height >= kSmallestOutlinedSide;
}

// Tile outlines: a thin dark line centred on the tile's edge.
constexpr double kOutlineWidth = 0.5;
// Made once, on first use, and shared by later calls; initialisation of a local static is
// thread-safe.
const QColor& outlineColor() {
  static const QColor color = rgba(0, 0, 0, 0.28);
  return color;
}

std::uint16_t low16(std::uint64_t value) { return static_cast<std::uint16_t>(value & 0xFFFF); }

// The part of the painter's device, in its current coordinates, that a pattern can reach; the
// pattern loops start there, so a huge tile costs no more than the picture.
QRectF reachableBounds(const QPainter& painter, const LayoutRect& rect) {
  // Non-finite rectangles give an empty result, which the pattern functions take as nothing to
  // draw. Without this check an infinite tile could leave their loops with no usable start or end.
  if (!std::isfinite(rect.x) || !std::isfinite(rect.y) || !std::isfinite(rect.width) || !std::isfinite(rect.height) ||
      painter.device() == nullptr) {
    return {};
  }
  const QRectF device(0, 0, painter.device()->width(), painter.device()->height());
  // Undoing the painter's transform turns device pixels into points: an 800 by 600 picture at
  // scale 2 spans 400 by 300 points, which is then cut down to the tile.
  return painter.transform().inverted().mapRect(device).intersected(qRect(rect));
}

// The first step index of a series start + k * step (k >= 0) that may reach `from`.
double firstStep(double start, double step, double from) { return std::max(0.0, std::floor((from - start) / step)); }

// Colours of the swatches of one render, by lightness, chroma, hue and opacity.
class SwatchColors {
 public:
  QColor color(const SemanticColorSwatch& swatch) {
    // The opacity belongs to the key because the cached colour carries it as its alpha. The
    // doubles are compared exactly, so swatches that differ in the last bit get entries of their
    // own.
    const std::array<double, 4> key{swatch.lightness, swatch.chroma, swatch.hueDegrees, swatch.opacity};
    const auto found = colors_.find(key);
    if (found != colors_.end()) {
      return found->second;
    }
    const SRGBComponents rgb = OKLCh{swatch.lightness, swatch.chroma, swatch.hueDegrees}.sRGBComponents();
    const QColor made = rgba(rgb[0], rgb[1], rgb[2], swatch.opacity);
    colors_.emplace(key, made);
    return made;
  }

 private:
  std::map<std::array<double, 4>, QColor> colors_;
};

// The colour decisions of one render.
class TileColoring {
 public:
  TileColoring(const TreemapLayoutSnapshot& snapshot, ColorMode colorMode, ColorTheme theme)
      : mode_(snapshot.key.semanticColorMode),
        colorMode_(colorMode),
        theme_(theme),
        referenceDate_(std::chrono::seconds(snapshot.key.semanticReferenceTime)) {
    if (snapshot.key.semanticAgeHorizonTime >= 1) {
      ageHorizonDate_ = Timestamp(std::chrono::seconds(snapshot.key.semanticAgeHorizonTime));
    }
  }

  // The colour of every tile but the free-space and other-used-space ones, by position. File-kind
  // colours depend on the tile alone and are shared out among threads in runs of tiles, each run
  // with a cache of its own; the other modes decide in order, as their legends are built.
  std::vector<QRgb> tileColors(const std::vector<Leaf>& leaves) {
    // Positions of synthetic tiles keep the initial 0; drawLeaf returns for those tiles before it
    // reads the colour.
    std::vector<QRgb> colors(leaves.size());
    if (mode_ != SemanticColorMode::fileKind) {
      // color() changes the legend and both caches without a lock, so this loop has to stay on one
      // thread.
      for (std::size_t index = 0; index < leaves.size(); ++index) {
        if (!isSyntheticTile(leaves[index])) {
          colors[index] = color(leaves[index]).rgba();
        }
      }
      return colors;
    }
    constexpr std::size_t kRun = 4096;
    // The run count is rounded up: 10000 tiles make 3 runs, the last covering 8192 to 9999. Each
    // run writes only its own positions of the vector, so the runs need no lock between them.
    ComputeExecutor::shared().parallelFor((leaves.size() + kRun - 1) / kRun, [&](std::size_t run) {
      TreemapRasterizer::FileKindColorCache cache;
      cache.reserve(std::min(kRun, TreemapRasterizer::kFileKindColorCacheLimit));
      for (std::size_t index = run * kRun; index < std::min(leaves.size(), (run + 1) * kRun); ++index) {
        if (!isSyntheticTile(leaves[index])) {
          colors[index] = fileKindColor(leaves[index], cache).rgba();
        }
      }
    });
    return colors;
  }

  // The depths -1 and -2 are markers, not levels: drawLeaf paints -1 as free space and -2 as
  // unscanned space.
  static bool isSyntheticTile(const Leaf& leaf) { return leaf.depth == -1 || leaf.depth == -2; }

  QColor fileKindColor(const Leaf& leaf, TreemapRasterizer::FileKindColorCache& cache) const {
    const auto key = TreemapRasterizer::fileKindRasterColorKey(leaf, stableStringHash(leaf.path));
    const auto found = cache.find(key);
    if (found != cache.end()) {
      return found->second;
    }
    return TreemapRasterizer::fileKindRasterColor(key, colorMode_, theme_, cache);
  }

  // A tile's colour in the semantic modes.
  QColor color(const Leaf& leaf) {
    const std::optional<std::string> bucket = fewValuedFact(leaf);
    if (bucket) {
      const auto found = colorsByFact_.find(*bucket);
      if (found != colorsByFact_.end()) {
        return found->second;
      }
    }
    const SemanticColorDescriptor descriptor = SemanticColorPolicy::descriptor(
        leaf.semanticColorFacts(mode_), mode_, theme_, referenceDate_, ageHorizonDate_);
    // Reached only when the fact's colour is not cached yet, so each distinct top folder is added
    // once, in the order of its first tile.
    if (mode_ == SemanticColorMode::topFolder) {
      legend_.add(descriptor);
    }
    const QColor color = swatches_.color(descriptor.swatch);
    if (bucket) {
      colorsByFact_.emplace(*bucket, color);
    }
    return color;
  }

  // In the modes whose fact takes few values across a picture (depth, top folder, Watch activity
  // that tiles never carry), the fact's text: its colour is decided once. A top folder's name is
  // added to the legend once too, as repeating it would not change the legend.
  std::optional<std::string> fewValuedFact(const Leaf& leaf) const {
    switch (mode_) {
      case SemanticColorMode::hierarchyDepth:
        return std::to_string(leaf.depth);
      case SemanticColorMode::topFolder:
        // The slash keeps the text of a present folder from ever being empty, so it cannot collide
        // with the empty text that stands for tiles without one.
        return leaf.semanticTopFolder ? "/" + leaf.semanticTopFolder->str() : std::string();
      case SemanticColorMode::recentWatchActivity:
        // An empty string is still a value, unlike nullopt, so all tiles in this mode share one
        // cached colour.
        return std::string();
      default:
        return std::nullopt;
    }
  }

  std::vector<SemanticColorDescriptor> legendEntries() const {
    // This legend depends on the tiles seen so far, so it is complete only after tileColors has
    // run; the other modes take theirs from the policy.
    if (mode_ == SemanticColorMode::topFolder) {
      return legend_.entries(true, theme_);
    }
    return SemanticColorPolicy::legendDescriptors(mode_, theme_, {});
  }

 private:
  SemanticColorMode mode_;
  ColorMode colorMode_;
  ColorTheme theme_;
  Timestamp referenceDate_;
  std::optional<Timestamp> ageHorizonDate_;
  SemanticColorLegendAccumulator legend_;
  SwatchColors swatches_;
  std::unordered_map<std::string, QColor> colorsByFact_;
};

// Tiles and their outlines are plain rectangles, painted by the filler without the painter's
// per-call cost; the few patterned tiles use the painter, which writes the same pixels in turn.
void drawLeaf(QPainter& painter, RectFiller& filler, const Leaf& leaf, QRgb color, const TreemapLayoutKey& key,
              ColorMode colorMode) {
  if (leaf.depth == -2) {
    TreemapRasterizer::drawUnscannedSpaceTile(colorMode, painter, leaf.rect);
    return;
  }
  if (leaf.depth == -1) {
    TreemapRasterizer::drawFreeSpaceTile(key.freeSpaceStyle, colorMode, painter, leaf.rect);
    return;
  }
  filler.fill(qRect(leaf.rect), color);
  // Stripes go over the fill and under the outline, so the tile's edge line stays unbroken.
  if (key.recognizedAIModelPatternEnabled && leaf.aiModelMark) {
    TreemapRasterizer::drawAIModelStripes(painter, leaf.rect);
  }
  if (isOutlined(leaf.rect)) {
    filler.outline(qRect(leaf.rect), outlineColor().rgba(), kOutlineWidth);
  }
}

void drawContainers(RectFiller& filler, const TreemapLayoutSnapshot& snapshot, ColorMode colorMode,
                    ColorTheme theme) {
  for (const auto& container : snapshot.containers) {
    if (!isOutlined(container.rect)) {
      continue;
    }
    const bool thick = container.rect.width >= kThickContainerSide && container.rect.height >= kThickContainerSide;
    // The stroke is centred on the edge, so half of it falls outside the container: 0.75 points
    // when both sides reach 20, otherwise 0.25.
    filler.outline(qRect(container.rect),
                   opaque(FileKindPalette::proceduralColor(container.path, colorMode, theme)).rgba(), thick ? 1.5 : 0.5);
  }
}

}  // namespace

std::size_t TreemapRasterizer::FileKindRasterColorKeyHash::operator()(const FileKindRasterColorKey& key) const noexcept {
  std::size_t seed = 0;
  hashFeed(seed, rawValue(key.category));
  hashFeed(seed, key.pathJitter);
  hashFeed(seed, key.extensionHue);
  return seed;
}

std::int64_t TreemapRasterizer::pixelLength(double points, double scale) noexcept {
  return LayoutRaster::pixelLength(points, scale);
}

TreemapBitmap TreemapRasterizer::renderBitmap(const TreemapLayoutSnapshot& snapshot, ColorMode colorMode,
                                              ColorTheme theme, double width, double height, double scale) {
  TileColoring coloring(snapshot, colorMode, theme);
  const std::int64_t pixelWidth = pixelLength(width, scale);
  const std::int64_t pixelHeight = pixelLength(height, scale);
  QImage pixels = LayoutRaster::transparentImage(pixelWidth, pixelHeight);
  if (pixels.isNull()) {
    return {std::make_shared<const PointSizedImage>(PointSizedImage{QImage(), width, height}),
            SemanticColorPolicy::legendDescriptors(snapshot.key.semanticColorMode, theme, {})};
  }
  {
    // This scope ends the painter before the image is moved into the result; an image must not be
    // moved away while a painter is active on it.
    QPainter painter(&pixels);
    painter.setRenderHint(QPainter::Antialiasing);
    // Qt's origin is already the top left, as the layout's is: only the scale is applied.
    painter.scale(scale, scale);
    // The filler keeps a raw pointer to the pixel rows, so the image must not be reassigned or
    // resized while the filler is in use.
    RectFiller filler(pixels, scale);
    const std::vector<QRgb> colors = coloring.tileColors(snapshot.leaves);
    for (std::size_t index = 0; index < snapshot.leaves.size(); ++index) {
      drawLeaf(painter, filler, snapshot.leaves[index], colors[index], snapshot.key, colorMode);
    }
    // Painted after all tiles, because a container's outline runs along the edges of the tiles
    // inside it and would otherwise be covered by their fills.
    drawContainers(filler, snapshot, colorMode, theme);
  }
  return {std::make_shared<const PointSizedImage>(PointSizedImage{std::move(pixels), width, height}),
          coloring.legendEntries()};
}

TreemapRasterizer::FileKindRasterColorKey TreemapRasterizer::fileKindRasterColorKey(const Leaf& leaf,
                                                                                    std::uint64_t pathHash) {
  const FileKindCategory category =
      FileKindPalette::category(leaf.name.view(), leaf.kind, leaf.path, leaf.pathMayNameToolStorage);
  switch (category) {
    case FileKindCategory::directory:
    case FileKindCategory::symlink:
      // Zero jitter and hue give all tiles of such a category a single key, and so one cache entry
      // and one colour.
      return {category, 0, 0};
    case FileKindCategory::other: {
      const std::string extension = FileKindPalette::fileExtension(leaf.name.view());
      // Files of an unrecognised category take a hue from their extension, so equal extensions
      // share it and files without one share that of "_unknown". The path's hash still varies the
      // shade.
      return {category, low16(pathHash), low16(stableStringHash(extension.empty() ? "_unknown" : extension))};
    }
    default:
      // The hue stays 0 here so that the extension does not split the cache into needless entries.
      return {category, low16(pathHash), 0};
  }
}

// The key holds neither colour mode nor theme, so a cache must serve one pair of them only; mixing
// them would return colours of the wrong theme.
QColor TreemapRasterizer::fileKindRasterColor(const FileKindRasterColorKey& key, ColorMode colorMode,
                                              ColorTheme theme, FileKindColorCache& cache) {
  const QColor color =
      opaque(FileKindPalette::jitteredColor(key.category, key.pathJitter, key.extensionHue, colorMode, theme));
  // A full cache takes no new entries and evicts none. The colour is still returned, so the limit
  // affects speed and memory but not the picture.
  if (cache.size() < kFileKindColorCacheLimit) {
    cache.emplace(key, color);
  }
  return color;
}

void TreemapRasterizer::drawFreeSpaceTile(FreeSpaceStyle style, ColorMode colorMode, QPainter& painter,
                                          const LayoutRect& rect) {
  const QColor fill = colorMode == ColorMode::light ? rgba(0.82, 0.82, 0.84, 0.65) : rgba(0.3, 0.3, 0.33, 0.7);
  painter.fillRect(qRect(rect), fill);
  if (isOutlined(rect)) {
    painter.setPen(QPen(outlineColor(), kOutlineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(qRect(rect));
  }
  const double shorter = std::min(rect.width, rect.height);
  // Tiles whose shorter side is under 40 points stay plain, as does the solid style.
  if (style == FreeSpaceStyle::solid || !(shorter >= 40)) {
    return;
  }
  // A shorter side of 100 gives radius 4 and pitch 16. At 40 the radius is raised from 1.6 to 2.5,
  // and at 300 it is lowered from 12 to 8.
  const double radius = std::clamp(0.04 * shorter, 2.5, 8.0);
  const double pitch = 4 * radius;
  const QRectF reach = reachableBounds(painter, rect);
  if (reach.isEmpty()) {
    return;
  }
  painter.save();
  painter.setClipRect(qRect(rect), Qt::IntersectClip);
  painter.setPen(Qt::NoPen);
  painter.setBrush(rgba(0.55, 0.55, 0.58, 0.55));
  const double maxX = rect.x + rect.width;
  const double maxY = rect.y + rect.height;
  const double lastY = std::min(maxY, reach.bottom() + radius);
  const double lastX = std::min(maxX, reach.right() + radius);
  // Rows are numbered from the tile's top even when the first ones are skipped. With the tile at
  // 0, radius 4, pitch 16 and the reachable part starting at 100, the loop begins at row 5, whose
  // centre is at 96 and whose dots just touch 100.
  for (double row = firstStep(rect.y + pitch, pitch, reach.top() - radius);; ++row) {
    const double y = rect.y + pitch + row * pitch;
    if (!(y < lastY)) {
      break;
    }
    // Odd rows shift by half a pitch to stagger the dots. Because the row number counts from the
    // tile's top, the stagger does not change with the part of the tile that is visible.
    const double rowStart = rect.x + pitch + (std::fmod(row, 2.0) == 1 ? pitch / 2 : 0);
    for (double column = firstStep(rowStart, pitch, reach.left() - radius);; ++column) {
      const double x = rowStart + column * pitch;
      if (!(x < lastX)) {
        break;
      }
      painter.drawEllipse(QPointF(x, y), radius, radius);
    }
  }
  painter.restore();
}

void TreemapRasterizer::drawUnscannedSpaceTile(ColorMode colorMode, QPainter& painter, const LayoutRect& rect) {
  const bool light = colorMode == ColorMode::light;
  const QRectF reach = reachableBounds(painter, rect);
  if (reach.isEmpty()) {
    return;
  }
  // The clip is narrowed for this tile alone; without the matching restore it would cut off every
  // patterned tile painted later.
  painter.save();
  painter.setClipRect(qRect(rect), Qt::IntersectClip);
  painter.fillRect(qRect(rect), light ? rgba(0.84, 0.8, 0.73) : rgba(0.36, 0.32, 0.27));
  const double maxX = rect.x + rect.width;
  const double maxY = rect.y + rect.height;
  QPainterPath grid;
  // Lines sit 7 points in and then every 14: a tile 30 wide has them at 7 and 21. The extra point
  // around the reachable part keeps lines whose 0.8-wide stroke only partly shows.
  for (double line = firstStep(rect.x + 7, 14, reach.left() - 1);; ++line) {
    const double x = rect.x + 7 + line * 14;
    if (!(x < maxX && x <= reach.right() + 1)) {
      break;
    }
    // Lines run across the reachable part only, so their length is bound by the picture and not by
    // the tile.
    grid.moveTo(x, reach.top());
    grid.lineTo(x, reach.bottom());
  }
  for (double line = firstStep(rect.y + 7, 14, reach.top() - 1);; ++line) {
    const double y = rect.y + 7 + line * 14;
    if (!(y < maxY && y <= reach.bottom() + 1)) {
      break;
    }
    grid.moveTo(reach.left(), y);
    grid.lineTo(reach.right(), y);
  }
  painter.strokePath(grid, QPen(light ? rgba(0.4, 0.35, 0.26, 0.32) : rgba(0.65, 0.59, 0.48, 0.32), 0.8));
  painter.restore();
}

void TreemapRasterizer::drawAIModelStripes(QPainter& painter, const LayoutRect& rect) {
  if (!(rect.width >= 4 && rect.height >= 4)) {
    return;
  }
  constexpr double kInset = 0.35;
  const QRectF reach = reachableBounds(painter, rect);
  if (reach.isEmpty()) {
    return;
  }
  painter.save();
  // The inset keeps the stripes off the tile's very edge, and the minimum side of 4 checked above
  // keeps the clip's size positive.
  painter.setClipRect(QRectF(rect.x + kInset, rect.y + kInset, rect.width - 2 * kInset, rect.height - 2 * kInset),
                      Qt::IntersectClip);
  const double maxX = rect.x + rect.width;
  const double maxY = rect.y + rect.height;
  // A stripe starting at x crosses the reachable part only when x lies between these two.
  const double earliest = reach.left() - maxY + reach.top() - 2;
  // A stripe started at x on the bottom edge passes height y at x + maxY - y. Solved for x, the
  // reachable part's bottom right corner gives the latest start and its top left corner the
  // earliest, with 2 points to spare for the stroke's width.
  const double latest = std::min(maxX, reach.right() - maxY + reach.bottom() + 2);
  QPainterPath stripes;
  // Stripes rise at 45 degrees, moving right by the tile's height, so they must start that far
  // left of the tile to cover its top left corner. A 20 by 10 tile at the origin has starts at
  // -10, -1, 8 and 17.
  for (double stripe = firstStep(rect.x - rect.height, 9, earliest);; ++stripe) {
    const double x = rect.x - rect.height + stripe * 9;
    if (!(x <= latest)) {
      break;
    }
    stripes.moveTo(x, maxY);
    stripes.lineTo(x + rect.height, rect.y);
  }
  // The wide dark stroke goes first and the narrow light one over its middle, leaving about 0.58
  // points of dark on either side, so the stripes show on both light and dark tiles.
  QPen dark(rgba(0, 0, 0, 0.48), 1.8);
  dark.setCapStyle(Qt::FlatCap);
  painter.strokePath(stripes, dark);
  QPen light(rgba(1, 1, 1, 0.36), 0.65);
  light.setCapStyle(Qt::FlatCap);
  painter.strokePath(stripes, light);
  painter.restore();
}

}  // namespace quorrel
