#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <QColor>

#include "Quorrel/preferences/ViewerSettingOptions.h"
#include "Quorrel/preferences/ColorTheme.h"
#include "Quorrel/layout/FileKindCategory.h"
#include "Quorrel/layout/render/PointSizedImage.h"
#include "Quorrel/layout/SemanticColorDescriptor.h"
#include "Quorrel/layout/TreemapLayoutSnapshot.h"

class QPainter;

namespace quorrel {

// A rendered treemap: the picture and the legend entries of its colours.
struct TreemapBitmap {
  std::shared_ptr<const PointSizedImage> image;
  std::vector<SemanticColorDescriptor> legendEntries;
};

// Draws a finished treemap layout into one bitmap at the display scale (8-bit premultiplied,
// sRGB, antialiased), colouring tiles by file kind and theme or by the key's semantic mode, and
// drawing the free-space, other-used-space and AI-model-stripe specials. Nothing paints a
// background: what no tile covers stays transparent. A pure function of its inputs apart from
// reading the custom theme; any thread, several renders at once (Qt's raster painting of a QImage
// needs no display). The file-kind colours of a large picture are decided on threads of its own,
// one per core; the painting stays on the calling thread.
class TreemapRasterizer {
 public:
  TreemapRasterizer() = delete;

  // What a file-kind tile's colour depends on: tiles with equal keys share one cached colour.
  struct FileKindRasterColorKey {
    FileKindCategory category = FileKindCategory::other;
    std::uint16_t pathJitter = 0;    // low bits of the path's hash; 0 for folders and links
    std::uint16_t extensionHue = 0;  // low bits of the extension's hash; `other` only

    friend bool operator==(const FileKindRasterColorKey&, const FileKindRasterColorKey&) = default;
  };
  struct FileKindRasterColorKeyHash {
    std::size_t operator()(const FileKindRasterColorKey& key) const noexcept;
  };
  using FileKindColorCache = std::unordered_map<FileKindRasterColorKey, QColor, FileKindRasterColorKeyHash>;
  // Beyond this many colours a picture's cache stops growing and colours are computed per tile.
  static constexpr std::size_t kFileKindColorCacheLimit = 1024;

  static TreemapBitmap renderBitmap(const TreemapLayoutSnapshot& snapshot, ColorMode colorMode, ColorTheme theme,
                                    double width, double height, double scale);

  // Points times scale, rounded half away from zero; at least 1 (also for sizes that are not
  // finite).
  static std::int64_t pixelLength(double points, double scale) noexcept;

  static FileKindRasterColorKey fileKindRasterColorKey(const TreemapLayoutSnapshot::LaidOutLeaf& leaf,
                                                       std::uint64_t pathHash);
  // The colour of the tiles of a key (it depends on nothing else), kept in `cache` while it holds
  // fewer than the limit.
  static QColor fileKindRasterColor(const FileKindRasterColorKey& key, ColorMode colorMode, ColorTheme theme,
                                    FileKindColorCache& cache);

  // The special drawings, in the painter's current coordinates (also used for legend swatches).
  static void drawFreeSpaceTile(FreeSpaceStyle style, ColorMode colorMode, QPainter& painter, const LayoutRect& rect);
  static void drawUnscannedSpaceTile(ColorMode colorMode, QPainter& painter, const LayoutRect& rect);
  static void drawAIModelStripes(QPainter& painter, const LayoutRect& rect);
};

}  // namespace quorrel
