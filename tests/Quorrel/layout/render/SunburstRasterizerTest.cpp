/*
 * Checks how laid-out ring slices become a picture, a legend and a render that can be hit-tested.
 * Hand-made slices pin down the direction of angles, the cut-off for tiny arcs and the style
 * table. Real trees then go through the layout engine, whose slices and info map are handed on
 * together to the rasterizer, and pixels are probed at places worked out from the geometry. The
 * last test feeds made-up slices straight into a render to check its memory estimate and equality.
 */
#include "Quorrel/layout/render/SunburstRasterizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "Quorrel/layout/SemanticColorPolicy.h"
#include "Quorrel/layout/render/SunburstRender.h"
#include "tests/Quorrel/OffscreenApplication.h"
#include "tests/Quorrel/layout/TreemapTestTree.h"

namespace quorrel {
namespace {

using treemap_test::file;
using treemap_test::folder;
using Info = SunburstLayoutEngine::SliceInfo;
constexpr double kQuarter = std::numbers::pi / 2;

// Only name and kind vary between cases; the other facts are fixed, so they cannot be what makes
// two styles differ.
Info sunburstInfo(std::string name, NodeKind kind = NodeKind::file) {
  return Info{kind, std::move(name), std::nullopt, 1, treemap_test::testDate(), 0};
}

// Puts the centre in the middle of the view and leaves colours and modes at their defaults; tests
// that need others set them on the result.
SunburstRasterizer::Request sunburstRequest(double width, double height, double scale) {
  SunburstRasterizer::Request request;
  request.center = {width / 2, height / 2};
  request.width = width;
  request.height = height;
  request.scale = scale;
  return request;
}

TEST(SunburstRasterizerTest, AnglesGrowClockwiseOnScreenFromTheRight) {
  ensureOffscreenApplication();
  // One quarter from angle 0 to pi/2: on screen that is the lower right quarter, not the upper.
  const std::vector<SunburstLaidOutSlice> slices{{"/q/clip.mp4", 0, kQuarter, 1, 10, 50}};
  const SunburstLayoutEngine::SliceInfoMap info{{"/q/clip.mp4", sunburstInfo("clip.mp4")}};
  const SunburstBitmap bitmap = SunburstRasterizer::renderBitmap(slices, info, sunburstRequest(100, 100, 2));
  const QImage& image = bitmap.image->pixels;
  ASSERT_EQ(image.size(), QSize(200, 200));
  // The centre is at pixel 100, so 142 is 42 pixels or 21 points away on both axes, and 21 x 1.414
  // = 29.7 points lies between the radii 10 and 50. The next two probes are its mirror images.
  EXPECT_GT(image.pixelColor(142, 142).alpha(), 200);  // lower right, 30 points out at 45 degrees
  EXPECT_EQ(image.pixelColor(142, 58).alpha(), 0);     // upper right: the mirrored place
  EXPECT_EQ(image.pixelColor(58, 142).alpha(), 0);     // lower left: arcs running the wrong way
  EXPECT_EQ(image.pixelColor(102, 102).alpha(), 0);    // inside the inner radius
}

TEST(SunburstRasterizerTest, BitmapKeepsItsPointSizeBesideRoundedPixels) {
  ensureOffscreenApplication();
  const SunburstBitmap bitmap = SunburstRasterizer::renderBitmap({}, {}, sunburstRequest(100.5, 50.5, 2));
  EXPECT_EQ(bitmap.image->pixels.size(), QSize(201, 101));
  EXPECT_EQ(bitmap.image->widthPoints, 100.5);
  EXPECT_EQ(bitmap.image->heightPoints, 50.5);
}

TEST(SunburstRasterizerTest, SlicesShorterThanAPointAtTheRimAreNotDrawn) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double start;
    double end;
    bool drawn;
  };
  // Arc length is taken at the outer radius, 200: 0.004 x 200 = 0.8 is dropped and 0.005 x 200 = 1
  // is kept. From 1.0 to 1.005 the difference in doubles falls just under 0.005, so that slice is
  // dropped. A NaN angle counts as drawn, which holds only while the check rejects lengths below 1
  // instead of accepting those from 1 up, since comparisons with NaN are false.
  for (const Case& testCase : {Case{0, 0.004, false}, Case{0, 0.005, true}, Case{1.0, 1.005, false},
                               Case{0.3, 0.3, false}, Case{nan, 1, true}}) {
    EXPECT_EQ(SunburstRasterizer::isDrawn({"/x", testCase.start, testCase.end, 1, 100, 200}), testCase.drawn)
        << testCase.start << " to " << testCase.end;
  }
}

// File fill is 1 - 0.07 x ring, no lower than 0.55: ring 1 gives 0.93, ring 6 gives 0.58. Slices
// outside the singled-out kind have fill and stroke multiplied by 0.18, so the photo gets 0.93 x
// 0.18 = 0.1674 and the folder 0.18 x 0.18 = 0.0324. Matching slices keep their fade and gain a
// wide white stroke. A bundle folder matches by its name, and a file inside it matches through its
// path.
TEST(SunburstRasterizerTest, FileKindStylesFadeByRingAndDimAllButTheSingledOutKind) {
  struct Case {
    const char* what;
    SunburstLaidOutSlice slice;
    std::optional<Info> info;
    ColorMode mode;
    std::optional<FileKindCategory> highlighted;
    double fillAlpha;
    double strokeAlpha;
    double strokeWidth;
    bool whiteStroke;
  };
  const std::vector<Case> cases{
      {"light folder", {"/d", 0, 1, 1, 10, 20}, sunburstInfo("d", NodeKind::directory), ColorMode::light,
       std::nullopt, 0.18, 1, 1.0, false},
      {"dark folder", {"/d", 0, 1, 1, 10, 20}, sunburstInfo("d", NodeKind::directory), ColorMode::dark,
       std::nullopt, 0.28, 1, 1.0, false},
      {"file at ring 6", {"/f.txt", 0, 1, 6, 10, 20}, sunburstInfo("f.txt"), ColorMode::light, std::nullopt, 0.58,
       0.2, 0.5, false},
      {"file at ring 8", {"/f.txt", 0, 1, 8, 10, 20}, sunburstInfo("f.txt"), ColorMode::light, std::nullopt, 0.55,
       0.2, 0.5, false},
      {"singled-out video", {"/v.mp4", 0, 1, 1, 10, 20}, sunburstInfo("v.mp4"), ColorMode::light,
       FileKindCategory::video, 0.93, 0.78, 1.5, true},
      {"photo beside a singled-out video", {"/p.jpg", 0, 1, 1, 10, 20}, sunburstInfo("p.jpg"), ColorMode::light,
       FileKindCategory::video, 0.1674, 0.036, 0.5, false},
      {"folder beside a singled-out video", {"/d", 0, 1, 1, 10, 20}, sunburstInfo("d", NodeKind::directory),
       ColorMode::light, FileKindCategory::video, 0.0324, 0.18, 1.0, false},
      {"singled-out folder bundle", {"/Tools.app", 0, 1, 1, 10, 20}, sunburstInfo("Tools.app", NodeKind::directory),
       ColorMode::light, FileKindCategory::app, 0.93, 0.78, 1.5, true},
      {"inside a singled-out bundle", {"/Tools.app/readme.txt", 0, 1, 2, 10, 20}, sunburstInfo("readme.txt"),
       ColorMode::light, FileKindCategory::app, 0.86, 0.78, 1.5, true},
      {"no facts: a file named by its path", {"/m/clip.mp4", 0, 1, 1, 10, 20}, std::nullopt, ColorMode::light,
       FileKindCategory::video, 0.93, 0.78, 1.5, true},
  };
  for (const Case& testCase : cases) {
    const SunburstSliceStyle style =
        SunburstRasterizer::fileKindStyle(testCase.slice, testCase.info ? &*testCase.info : nullptr, testCase.mode,
                                          ColorTheme::casino, testCase.highlighted);
    EXPECT_NEAR(style.fill.alphaF(), testCase.fillAlpha, 1e-4) << testCase.what;
    EXPECT_NEAR(style.stroke.alphaF(), testCase.strokeAlpha, 1e-4) << testCase.what;
    EXPECT_EQ(style.strokeWidth, testCase.strokeWidth) << testCase.what;
    // Compares the colour channels alone, because the white stroke is itself translucent at 0.78.
    EXPECT_EQ(style.stroke.red() == 255 && style.stroke.green() == 255 && style.stroke.blue() == 255,
              testCase.whiteStroke)
        << testCase.what;
  }
}

TEST(SunburstRasterizerTest, SemanticModesColourAndExplainTheSlices) {
  ensureOffscreenApplication();
  // Two folders of equal size give two half circles, which leaves the probe below far from any
  // arc's ends.
  const IndexNode tree = folder("/", {folder("Music", {file("a.mp3", 50)}), folder("Docs", {file("b.pdf", 50)})});
  const LayoutRect rect{0, 0, 200, 200};
  auto [slices, info] = SunburstLayoutEngine::layout(tree, "/", 6, rect);
  SunburstRasterizer::Request request = sunburstRequest(200, 200, 1);

  request.semanticColorMode = SemanticColorMode::topFolder;
  const auto topFolders = SunburstRasterizer::renderBitmap(slices, info, request).legendEntries;
  ASSERT_EQ(topFolders.size(), 3u);  // the two drawn top folders, then the unknown bucket
  EXPECT_TRUE(topFolders.back().bucketID.ends_with(".unknown"));

  request.semanticColorMode = SemanticColorMode::fileKind;
  // In this mode the legend is the policy's fixed list, built from no slices at all, and does not
  // depend on what was drawn.
  EXPECT_EQ(SunburstRasterizer::renderBitmap(slices, info, request).legendEntries,
            SemanticColorPolicy::legendDescriptors(SemanticColorMode::fileKind, ColorTheme::casino, {}));

  // The tree holds no growth or watch facts, so its slices must take the colour of the descriptor
  // made from empty facts.
  for (const SemanticColorMode mode : {SemanticColorMode::growthDelta, SemanticColorMode::recentWatchActivity}) {
    request.semanticColorMode = mode;
    const SunburstBitmap bitmap = SunburstRasterizer::renderBitmap(slices, info, request);
    const SemanticColorDescriptor unknown =
        SemanticColorPolicy::descriptor({}, mode, ColorTheme::casino, Timestamp{}, std::nullopt);
    const SRGBComponents rgb =
        OKLCh{unknown.swatch.lightness, unknown.swatch.chroma, unknown.swatch.hueDegrees}.sRGBComponents();
    const QColor probe = bitmap.image->pixels.pixelColor(100, 100 + 80);  // the outer ring, mid-arc
    EXPECT_NEAR(probe.alphaF(), unknown.swatch.opacity, 0.01);
    // An OKLCh colour can lie outside sRGB, while a pixel cannot, so the expected components are
    // clamped before comparing.
    EXPECT_NEAR(probe.redF(), std::clamp(rgb[0], 0.0, 1.0), 0.02);
    EXPECT_NEAR(probe.blueF(), std::clamp(rgb[2], 0.0, 1.0), 0.02);
  }
}

TEST(SunburstRenderTest, RenderPutsTheRingsAroundTheRectangleCentreInsideItsEdges) {
  ensureOffscreenApplication();
  const IndexNode tree = folder("/", {folder("Music", {file("a.mp3", 60)}), file("b.pdf", 40)});
  SunburstLayoutKey key;
  key.colorMode = ColorMode::dark;
  // The rectangle is 120 by 80 at scale 1, so the centre is (60, 40), points equal pixels, and the
  // half height of 40 limits the rings.
  const SunburstRender render = SunburstRender::render(key, tree, "/", 6, ColorMode::light, {0, 0, 120, 80}, 1);
  EXPECT_EQ(render.origin.x, 60);
  EXPECT_EQ(render.origin.y, 40);
  // One slice for each node of the tree, with the root counted beside Music, a.mp3 and b.pdf.
  EXPECT_EQ(render.slices().size(), 4u);
  EXPECT_EQ(render.sliceInfoByPath.size(), 4u);
  const auto* hit = render.hitTest({60, 73});  // straight down: inside the largest child's arc
  // 33 points below the centre falls in the outermost ring, so the hit is the file and not its
  // folder Music. At 37 points, tested further down, the rings have already ended.
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->id, "/Music/a.mp3");
  EXPECT_GT(render.bitmap->pixels.pixelColor(60, 72).alpha(), 0);
  // The deepest ring reaches down to a few points above the bottom edge, never onto it.
  EXPECT_EQ(render.hitTest({60, 77}), nullptr);
  for (int row : {0, 1, 78, 79}) {
    EXPECT_EQ(render.bitmap->pixels.pixelColor(60, row).alpha(), 0) << "row " << row;
  }
  EXPECT_EQ(render.retainedData.bitmap.estimatedRetainedBytes, 120u * 80u * 4u);
}

TEST(SunburstRenderTest, RetainedEstimateAndEquality) {
  std::vector<SunburstLaidOutSlice> slices;
  SunburstLayoutEngine::SliceInfoMap info;
  for (int index = 0; index < 1000; ++index) {
    const std::string path = "/" + std::string(35, 'p') + std::to_string(1000 + index);  // 40 bytes
    slices.push_back({path, 0, 0, 1, 0, 1});
    info.emplace(path, Info{NodeKind::file, "n" + std::to_string(1000 + index), std::nullopt, 1, {}, 5});  // +5
  }
  const SunburstRender a = SunburstRender::make({}, slices, {1, 2}, info, {}, nullptr);
  EXPECT_EQ(a.retainedData.slices.estimatedRetainedBytes, 96'000u);
  // Each entry counts 80 bytes plus its 40-byte path and 5-byte name. The names alone make up the
  // shared 5,000 bytes checked next.
  EXPECT_EQ(a.retainedData.sliceInfo.estimatedRetainedBytes, 80'000u + 45'000u);
  EXPECT_EQ(a.retainedData.sliceInfo.sharedCoreStringUTF8Bytes, 5'000u);
  // With a null image there is no bitmap to measure, so the evidence falls back to a bare count.
  EXPECT_EQ(a.retainedData.bitmap.evidence, ViewerRetainedEvidence{ViewerRetainedEvidence::countOnly});
  EXPECT_NE(a.retainedData.slices.identity, a.retainedData.sliceInfo.identity);

  const auto image = std::make_shared<const PointSizedImage>();
  const SunburstRender first = SunburstRender::make({}, slices, {1, 2}, info, {}, image);
  // Separate calls with equal slices, origin and info give equal renders as long as they share the
  // image pointer; a new image or a moved origin breaks equality.
  EXPECT_EQ(first, SunburstRender::make({}, slices, {1, 2}, info, {}, image));
  EXPECT_NE(first, SunburstRender::make({}, slices, {1, 2}, info, {}, std::make_shared<const PointSizedImage>()));
  EXPECT_NE(first, SunburstRender::make({}, slices, {1, 3}, info, {}, image));
}

}  // namespace
}  // namespace quorrel
