/*
 * Checks the treemap picture pixel by pixel. Helpers build leaves by hand, so no layout runs, and
 * rasterOf paints a snapshot with the colours named in its own key. Tests then probe pixels at
 * known places in tiles, dots, grid lines and frames and compare them with colours asked of the
 * palette or policy directly. The rest cover image sizes, the legend, the cache of file kind
 * colours and a picture with thousands of tiles. Leaf rectangles are in points, so probes multiply
 * by the scale.
 */
#include "Quorrel/layout/render/TreemapRasterizer.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QColorSpace>
#include <QImage>

#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "Quorrel/layout/FileKindPalette.h"
#include "Quorrel/layout/SemanticColorPolicy.h"
#include "Quorrel/layout/StableStringHash.h"
#include "Quorrel/layout/TreemapLayoutEngine.h"
#include "tests/Quorrel/OffscreenApplication.h"

namespace quorrel {
namespace {

using Leaf = TreemapLayoutSnapshot::LaidOutLeaf;

// The name is whatever follows the last slash, or the whole path if there is none, because npos +
// 1 wraps to 0. It must be taken before the path is moved into the leaf.
Leaf rasterLeaf(std::string path, LayoutRect rect, std::int64_t depth = 1) {
  Leaf leaf;
  leaf.name = NodeName(path.substr(path.rfind('/') + 1));
  leaf.path = std::move(path);
  leaf.depth = depth;
  leaf.rect = rect;
  return leaf;
}

// Free space is marked by a reserved path and depth -1. The name is set again because rasterLeaf
// derived one from that path.
Leaf freeSpaceLeaf(LayoutRect rect) {
  Leaf leaf = rasterLeaf(std::string(TreemapLayoutEngine::freeSpacePath), rect, -1);
  leaf.name = NodeName(TreemapLayoutEngine::freeSpaceName);
  return leaf;
}

// Returns the QImage by value; it shares ownership of its pixels, so it stays valid after the
// temporary bitmap is gone.
QImage rasterOf(const TreemapLayoutSnapshot& snapshot, double width, double height, double scale = 1) {
  ensureOffscreenApplication();
  return TreemapRasterizer::renderBitmap(snapshot, snapshot.key.colorMode, snapshot.key.colorTheme, width, height,
                                         scale)
      .image->pixels;
}

// The colour at a pixel against the expected one, each component within two steps of 255.
void expectPixel(const QImage& image, int x, int y, const QColor& expected) {
  const QColor actual = image.pixelColor(x, y);
  SCOPED_TRACE(::testing::Message() << "pixel " << x << "," << y);
  EXPECT_NEAR(actual.red(), expected.red(), 2);
  EXPECT_NEAR(actual.green(), expected.green(), 2);
  EXPECT_NEAR(actual.blue(), expected.blue(), 2);
  EXPECT_NEAR(actual.alpha(), expected.alpha(), 2);
}

// Gives an opaque colour. Swatches with an opacity of their own are compared through rgbaF
// instead.
QColor fromOKLCh(const OKLCh& colour) {
  const SRGBComponents rgb = colour.sRGBComponents();
  return QColor::fromRgbF(static_cast<float>(rgb[0]), static_cast<float>(rgb[1]), static_cast<float>(rgb[2]));
}

QColor rgbaF(double red, double green, double blue, double alpha) {
  return QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue),
                          static_cast<float>(alpha));
}

TEST(TreemapRasterizerTest, PixelSizesRoundHalfAwayAndNeverFallBelowOne) {
  struct Case {
    double width, height, scale;
    int pixelWidth, pixelHeight;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // 0.3 x 2 = 0.6 rounds to 1 and 100.25 x 2 = 200.5 rounds up to 201. Zero, negative and NaN
  // sides become 1 pixel without affecting the other side, while a NaN scale reduces both to 1.
  const std::vector<Case> cases{
      {0.3, 0.3, 2, 1, 1}, {100.25, 10, 2, 201, 20}, {0, -5, 2, 1, 1}, {nan, 10, 1, 1, 10}, {10, 10, nan, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " at " << c.scale);
    ensureOffscreenApplication();
    const auto bitmap = TreemapRasterizer::renderBitmap({}, ColorMode::light, ColorTheme::casino, c.width, c.height,
                                                        c.scale);
    EXPECT_EQ(bitmap.image->pixels.width(), c.pixelWidth);
    EXPECT_EQ(bitmap.image->pixels.height(), c.pixelHeight);
    // NaN is unequal even to itself, so the stored width cannot be compared in that case.
    if (!std::isnan(c.width)) {
      EXPECT_EQ(bitmap.image->widthPoints, c.width) << "the size in points is kept beside the pixels";
    }
  }
}

TEST(TreemapRasterizerTest, AViewTooLargeToDrawGivesAnEmptyPictureOfItsSizeAndTheFullLegend) {
  ensureOffscreenApplication();
  TreemapLayoutSnapshot snapshot;
  snapshot.leaves.push_back(rasterLeaf("/r/a.mp4", {0, 0, 1e12, 1e12}));
  // Each side would be 2e12 pixels, more than QImage's int sizes can hold. The result must still
  // carry the size in points and the legend, so callers have to expect a null image inside a valid
  // bitmap.
  const auto bitmap = TreemapRasterizer::renderBitmap(snapshot, ColorMode::dark, ColorTheme::casino, 1e12, 1e12, 2);
  EXPECT_TRUE(bitmap.image->pixels.isNull());
  EXPECT_EQ(bitmap.image->widthPoints, 1e12);
  EXPECT_EQ(bitmap.legendEntries, SemanticColorPolicy::legendDescriptors(SemanticColorMode::fileKind, ColorTheme::casino, {}));
}

TEST(TreemapRasterizerTest, TilesTakeTheirFileKindColourAndUncoveredAreasStayTransparent) {
  TreemapLayoutSnapshot snapshot;
  snapshot.key.colorTheme = ColorTheme::forest;
  snapshot.leaves = {rasterLeaf("/r/clip.mp4", {0, 0, 40, 40}), rasterLeaf("/r/notes.qqq", {40, 0, 40, 40}),
                     rasterLeaf("/r/sub", {0, 40, 40, 20})};
  snapshot.leaves[2].kind = NodeKind::directory;
  const QImage image = rasterOf(snapshot, 100, 60, 2);
  for (const Leaf& leaf : snapshot.leaves) {
    const OKLCh expected = FileKindPalette::jitteredColor(leaf.name.view(), leaf.path, leaf.kind, ColorMode::light,
                                                          ColorTheme::forest);
    // Probes the middle of the tile, away from any outline: the first tile's centre at point (20,
    // 20) is pixel (40, 40).
    expectPixel(image, static_cast<int>(2 * (leaf.rect.x + leaf.rect.width / 2)),
                static_cast<int>(2 * (leaf.rect.y + leaf.rect.height / 2)), fromOKLCh(expected));
  }
  // Pixel (190, 110) is point (95, 55), to the right of every tile.
  EXPECT_EQ(image.pixelColor(190, 110).alpha(), 0);
  EXPECT_TRUE(image.colorSpace() == QColorSpace(QColorSpace::SRgb));
}

TEST(TreemapRasterizerTest, OnlyTilesAtLeastSixPointsASideAreOutlined) {
  TreemapLayoutSnapshot snapshot;
  // The second tile is tall but only 5.9 points wide, so its shorter side alone must rule out the
  // outline.
  snapshot.leaves = {rasterLeaf("/r/wide.mp4", {0, 0, 50, 100}), rasterLeaf("/r/thin.mp4", {60, 0, 5.9, 100})};
  const QImage image = rasterOf(snapshot, 100, 100, 2);
  // The outline runs along the tile's edge; the thin tile's edge column keeps its fill.
  EXPECT_NE(image.pixelColor(0, 100), image.pixelColor(50, 100));
  // The thin tile starts at pixel 120; column 121 lies by its left edge and 126 in its middle.
  EXPECT_EQ(image.pixelColor(121, 100), image.pixelColor(126, 100));
}

TEST(TreemapRasterizerTest, FreeSpaceIsFilledAndDottedByItsStyle) {
  const QColor fill = rgbaF(0.82, 0.82, 0.84, 0.65);
  struct Case {
    FreeSpaceStyle style;
    LayoutRect rect;
    bool dotted;
  };
  // The last case differs from the first only in height: at 39 points the area is too low for dots
  // and keeps the plain fill.
  const std::vector<Case> cases{{FreeSpaceStyle::polkaDot, {0, 0, 300, 100}, true},
                                {FreeSpaceStyle::solid, {0, 0, 300, 100}, false},
                                {FreeSpaceStyle::polkaDot, {0, 0, 300, 39}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << rawValue(c.style) << " " << c.rect.height);
    TreemapLayoutSnapshot snapshot;
    snapshot.key.freeSpaceStyle = c.style;
    snapshot.leaves = {freeSpaceLeaf(c.rect)};
    const QImage image = rasterOf(snapshot, 300, 100);
    // Radius 4, pitch 16: the first row at y 16 with a dot at x 16; the next row shifted by 8.
    expectPixel(image, 24, 16, fill);
    // In the shifted row the dots sit at x 24 and 40, so x 16 is 8 points from the nearest,
    // outside its radius of 4.
    expectPixel(image, 16, 32, fill);
    if (c.dotted) {
      // A gap of 20 levels is well beyond the 2 that expectPixel tolerates, so rounding cannot
      // pass for a dot.
      EXPECT_LT(image.pixelColor(16, 16).red(), fill.red() - 20);
      EXPECT_LT(image.pixelColor(24, 32).red(), fill.red() - 20);
    } else {
      expectPixel(image, 16, 16, fill);
    }
  }
}

TEST(TreemapRasterizerTest, OtherUsedSpaceIsAnOpaqueGridOfItsOwnColours) {
  TreemapLayoutSnapshot snapshot;
  snapshot.key.colorMode = ColorMode::dark;
  Leaf other = rasterLeaf(std::string(TreemapLayoutEngine::unscannedSpacePath), {0, 0, 100, 100}, -2);
  snapshot.leaves = {other};
  const QImage image = rasterOf(snapshot, 100, 100, 2);
  // Pixel (6, 6) is point (3, 3), inside a grid cell and clear of the lines.
  expectPixel(image, 6, 6, rgbaF(0.36, 0.32, 0.27, 1));
  // The grid line at x = 7 pt, 0.8 pt wide, in scale 2 pixels 13 to 15.
  EXPECT_NE(image.pixelColor(14, 6), image.pixelColor(6, 6));
  // The line may change the colour but not let the background through.
  EXPECT_EQ(image.pixelColor(14, 6).alpha(), 255);
}

TEST(TreemapRasterizerTest, ModelStripesAreDrawnOnlyOnMarkedTilesWhenThePatternIsOn) {
  // Counts the colours inside a tile, leaving out 2 pixels on each side so that its outline adds
  // none. It uses the rectangle's points as pixels, so it works only on pictures at scale 1.
  const auto distinctColours = [](const QImage& image, const LayoutRect& rect) {
    std::unordered_map<QRgb, int> seen;
    for (int y = static_cast<int>(rect.y) + 2; y < static_cast<int>(rect.y + rect.height) - 2; ++y) {
      for (int x = static_cast<int>(rect.x) + 2; x < static_cast<int>(rect.x + rect.width) - 2; ++x) {
        ++seen[image.pixel(x, y)];
      }
    }
    return seen.size();
  };
  Leaf marked = rasterLeaf("/m/sha256-model", {0, 0, 60, 60});
  marked.aiModelMark = TreemapLayoutSnapshot::AIModelTileMark{{LocalModelArtifactProvider::ollama}, false};
  // Carries the same mark as the first tile but is 3.9 points high, just under the limit for
  // stripes.
  Leaf flat = rasterLeaf("/m/flat.gguf", {60, 0, 40, 3.9});
  flat.aiModelMark = marked.aiModelMark;
  TreemapLayoutSnapshot snapshot;
  snapshot.leaves = {marked, flat};
  EXPECT_EQ(distinctColours(rasterOf(snapshot, 100, 60), marked.rect), 1U);
  snapshot.key.recognizedAIModelPatternEnabled = true;
  const QImage striped = rasterOf(snapshot, 100, 60);
  EXPECT_GT(distinctColours(striped, marked.rect), 2U);
  // Draws the flat tile with the pattern off as a reference; its pixel must equal the one from the
  // picture where the pattern was on.
  snapshot.leaves = {flat};
  snapshot.key.recognizedAIModelPatternEnabled = false;
  EXPECT_EQ(rasterOf(snapshot, 100, 60).pixel(80, 2), striped.pixel(80, 2)) << "no stripes under 4 points high";
}

TEST(TreemapRasterizerTest, ContainersAreOutlinedOverTheTilesByTheirSize) {
  TreemapLayoutSnapshot snapshot;
  snapshot.key.colorTheme = ColorTheme::custom;
  snapshot.leaves = {rasterLeaf("/r/a.mp4", {0, 0, 100, 300}), rasterLeaf("/r/b.mp4", {100, 0, 100, 300})};
  // The first frame is 20 points a side. The second is 300 high but only 5 wide, so again the
  // shorter side decides.
  snapshot.containers = {{"/r/thick", 1, {0, 0, 20, 20}}, {"/r/none", 1, {150, 0, 5, 300}}};
  const QImage image = rasterOf(snapshot, 200, 300, 2);
  // A 1.5 pt line centred on the frame's left edge covers its first pixel column in full.
  const QColor frame = fromOKLCh(FileKindPalette::proceduralColor("/r/thick", ColorMode::light, ColorTheme::custom));
  expectPixel(image, 0, 20, frame);
  // The narrow frame would have its left edge at 150 points, pixel 300; pixel 320 is outside it
  // but on the same tile, so equal colours mean no line was drawn.
  EXPECT_EQ(image.pixelColor(300, 100), image.pixelColor(320, 100)) << "a 5-point frame is not drawn";
}

TEST(TreemapRasterizerTest, TheLegendListsTheTopFoldersDrawnOrEveryBucketOfTheMode) {
  TreemapLayoutSnapshot snapshot;
  snapshot.leaves = {rasterLeaf("/r/Music/a.mp3", {0, 0, 50, 50}), rasterLeaf("/r/Music/b.mp3", {50, 0, 50, 50})};
  snapshot.leaves[0].semanticTopFolder = NodeName("Music");
  snapshot.leaves[1].semanticTopFolder = NodeName("Music");
  snapshot.key.semanticColorMode = SemanticColorMode::topFolder;
  ensureOffscreenApplication();
  const auto topFolders =
      TreemapRasterizer::renderBitmap(snapshot, ColorMode::light, ColorTheme::casino, 100, 50, 1).legendEntries;
  // Two tiles in one folder give a single entry, and the unknown bucket follows even though no
  // tile falls in it.
  ASSERT_EQ(topFolders.size(), 2U);
  EXPECT_EQ(topFolders[0].label, "Music");
  EXPECT_TRUE(topFolders[1].isUnknown);

  snapshot.key.semanticColorMode = SemanticColorMode::hierarchyDepth;
  const auto depth = TreemapRasterizer::renderBitmap(snapshot, ColorMode::light, ColorTheme::casino, 100, 50, 1);
  // Unlike top folders, depth buckets are all listed, though both tiles here have depth 1.
  EXPECT_EQ(depth.legendEntries,
            SemanticColorPolicy::legendDescriptors(SemanticColorMode::hierarchyDepth, ColorTheme::casino, {}));
  const auto swatch = SemanticColorPolicy::depthDescriptor(SemanticColorPolicy::DepthBucket::one, ColorTheme::casino).swatch;
  const SRGBComponents rgb = OKLCh{swatch.lightness, swatch.chroma, swatch.hueDegrees}.sRGBComponents();
  // The middle of the first tile. Nothing lies beneath it, so the swatch's opacity shows up
  // directly as the pixel's alpha.
  expectPixel(depth.image->pixels, 25, 25, rgbaF(rgb[0], rgb[1], rgb[2], swatch.opacity));
}

TEST(TreemapRasterizerTest, FilesOfOneUnknownKindShareAColourWhenTheirKeysAgree) {
  // Find two paths whose hashes agree in their low 16 bits.
  std::unordered_map<std::uint16_t, std::string> byJitter;
  std::string first;
  std::string second;
  // Ends after at most 65,537 paths, since there are only 65,536 values of 16 bits; a repeat
  // normally turns up far sooner.
  for (int index = 0; second.empty(); ++index) {
    std::string path = "/r/item" + std::to_string(index) + ".qqq";
    const auto jitter = static_cast<std::uint16_t>(stableStringHash(path) & 0xFFFF);
    // When the key is taken, emplace leaves the map as it is and returns the earlier entry, which
    // is the path that collides with this one.
    const auto [found, inserted] = byJitter.emplace(jitter, path);
    if (!inserted) {
      first = found->second;
      second = path;
    }
  }
  const Leaf a = rasterLeaf(first, {});
  const Leaf b = rasterLeaf(second, {});
  const auto keyA = TreemapRasterizer::fileKindRasterColorKey(a, stableStringHash(a.path));
  EXPECT_EQ(keyA, TreemapRasterizer::fileKindRasterColorKey(b, stableStringHash(b.path)));
  EXPECT_EQ(keyA.extensionHue, stableStringHash("qqq") & 0xFFFF);
  // The colours must agree wherever the keys do. If the palette used more of the path than the key
  // holds, a cached colour could be handed to the wrong file.
  EXPECT_EQ(FileKindPalette::jitteredColor(a.name.view(), a.path, a.kind, ColorMode::dark, ColorTheme::sunset),
            FileKindPalette::jitteredColor(b.name.view(), b.path, b.kind, ColorMode::dark, ColorTheme::sunset));

  const Leaf bare = rasterLeaf("/r/README", {});
  // A name without an extension is hashed as "_unknown", so all such files share one hue.
  EXPECT_EQ(TreemapRasterizer::fileKindRasterColorKey(bare, 0).extensionHue, stableStringHash("_unknown") & 0xFFFF);
  Leaf directory = rasterLeaf("/r/photos", {});
  directory.kind = NodeKind::directory;
  // For a directory the path hash is ignored: even 0xFFFF gives a key of zeros, so directories
  // share one cache entry.
  EXPECT_EQ(TreemapRasterizer::fileKindRasterColorKey(directory, 0xFFFF),
            (TreemapRasterizer::FileKindRasterColorKey{FileKindCategory::directory, 0, 0}));

  TreemapRasterizer::FileKindColorCache cache;
  // 1,100 distinct keys are more than the limit, and the cache must end up exactly at it instead
  // of growing with the number of files.
  for (std::uint16_t jitter = 0; jitter < 1100; ++jitter) {
    TreemapRasterizer::fileKindRasterColor({FileKindCategory::video, jitter, 0}, ColorMode::light, ColorTheme::casino,
                                           cache);
  }
  EXPECT_EQ(cache.size(), TreemapRasterizer::kFileKindColorCacheLimit);
}

// Colours are decided in runs of tiles on several threads: every tile of a picture larger than
// one run still takes its own colour, in its own place.
TEST(TreemapRasterizerTest, EveryTileOfALargePictureTakesItsOwnColour) {
  TreemapLayoutSnapshot snapshot;
  const std::vector<std::string> names{"clip.mp4", "song.mp3", "main.cpp", "notes.qqq", "photo.jpg", "data.zip"};
  constexpr int kColumns = 120;
  constexpr int kRows = 80;  // 9,600 tiles of 4 points, too small to outline
  for (int index = 0; index < kColumns * kRows; ++index) {
    // The index makes every path unique, so tiles of the same kind still get their own jitter and
    // a tile painted in another's place can show up.
    const std::string path = "/r/" + std::to_string(index) + "/" + names[static_cast<std::size_t>(index) % names.size()];
    // Fills row by row: index 121 is column 1, row 1, at point (4, 4).
    snapshot.leaves.push_back(rasterLeaf(path, {4.0 * (index % kColumns), 4.0 * (index / kColumns), 4, 4}));
  }
  const QImage image = rasterOf(snapshot, 4 * kColumns, 4 * kRows, 2);
  for (const Leaf& leaf : snapshot.leaves) {
    const OKLCh expected = FileKindPalette::jitteredColor(leaf.name.view(), leaf.path, leaf.kind, ColorMode::light,
                                                          ColorTheme::casino);
    // A tile is 8 pixels a side at scale 2, so adding 4 lands in its middle.
    const QColor actual = image.pixelColor(static_cast<int>(2 * leaf.rect.x + 4), static_cast<int>(2 * leaf.rect.y + 4));
    // Stops at the first wrong tile, where EXPECT could report thousands. The limit of 3 is for
    // the three channels' differences added together.
    ASSERT_LE(std::abs(actual.red() - fromOKLCh(expected).red()) + std::abs(actual.green() - fromOKLCh(expected).green()) +
                  std::abs(actual.blue() - fromOKLCh(expected).blue()),
              3)
        << leaf.path;
  }
}

}  // namespace
}  // namespace quorrel
