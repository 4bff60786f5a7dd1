/*
 * Checks how an icicle chart becomes a picture. The first tests ask the rasterizer for single
 * decisions (box style, label presence, text and colour) with cases set around the thresholds. The
 * later ones render whole bitmaps, compare sizes and pixels, and check a finished render's memory
 * estimate and equality. Tests that measure text or paint start the offscreen application first,
 * because Qt's fonts depend on it.
 */
#include "Quorrel/layout/render/IcicleRasterizer.h"

#include <gtest/gtest.h>

#include <string>

#include <QPainter>

#include "Quorrel/widgets/ColorContrast.h"
#include "Quorrel/layout/render/IcicleRender.h"
#include "Quorrel/layout/render/LayoutRaster.h"
#include "tests/Quorrel/OffscreenApplication.h"
#include "tests/Quorrel/layout/TreemapTestTree.h"

namespace quorrel {
namespace {

using BoxInfo = IcicleLayoutEngine::BoxInfo;

// A file's fill loses 0.07 of opacity per row and stops at 0.55: depth 6 gives 1 - 0.42 = 0.58,
// while depth 8 would give 0.44 and is held at 0.55. Folders get one wash per colour mode, the
// same at depths 1 and 3. The 20 by 20 folder has a 1.5 point outline, the 19.5 wide one only 0.5.
TEST(IcicleRasterizerTest, BoxStylesWashFoldersAndFadeFilesByRow) {
  struct Case {
    const char* what;
    IcicleLaidOutBox box;
    std::optional<BoxInfo> info;
    ColorMode mode;
    double fillAlpha;
    double strokeAlpha;
    double strokeWidth;
  };
  const BoxInfo folderInfo{NodeKind::directory, "d"};
  const std::vector<Case> cases{
      {"light folder", {"/d", {0, 0, 20, 20}, 1}, folderInfo, ColorMode::light, 0.18, 1, 1.5},
      {"dark narrow folder", {"/d", {0, 0, 19.5, 40}, 1}, folderInfo, ColorMode::dark, 0.28, 1, 0.5},
      {"file at depth 0", {"/f.txt", {0, 0, 5, 5}, 0}, BoxInfo{NodeKind::file, "f.txt"}, ColorMode::light, 1, 0.28,
       0.5},
      {"file at depth 6", {"/f.txt", {0, 0, 5, 5}, 6}, BoxInfo{NodeKind::file, "f.txt"}, ColorMode::light, 0.58, 0.28,
       0.5},
      {"file at depth 8", {"/f.txt", {0, 0, 5, 5}, 8}, BoxInfo{NodeKind::file, "f.txt"}, ColorMode::light, 0.55, 0.28,
       0.5},
      {"no facts: a file", {"/d", {0, 0, 50, 50}, 2}, std::nullopt, ColorMode::dark, 0.86, 0.28, 0.5},
      // Narrower than a point: only filled, or rows of them would be all outline.
      {"sub-point file", {"/f.txt", {0, 0, 0.9, 50}, 3}, BoxInfo{NodeKind::file, "f.txt"}, ColorMode::light, 0.79,
       0.28, 0},
      {"sub-point folder", {"/d", {0, 0, 0.9, 50}, 3}, folderInfo, ColorMode::light, 0.18, 1, 0},
  };
  for (const Case& testCase : cases) {
    // A null info pointer means a box without facts, which must be styled as a file whatever its
    // path looks like.
    const IcicleBoxStyle style = IcicleRasterizer::boxStyle(testCase.box, testCase.info ? &*testCase.info : nullptr,
                                                            testCase.mode, ColorTheme::casino);
    EXPECT_NEAR(style.fill.alphaF(), testCase.fillAlpha, 1e-4) << testCase.what;
    EXPECT_NEAR(style.stroke.alphaF(), testCase.strokeAlpha, 1e-4) << testCase.what;
    EXPECT_EQ(style.strokeWidth, testCase.strokeWidth) << testCase.what;
  }
}

TEST(IcicleRasterizerTest, LabelsGoOnLargeNamedBoxesAndEndInAnEllipsis) {
  ensureOffscreenApplication();
  struct Case {
    LayoutRect rect;
    const char* name;
    bool labelled;
  };
  // Both limits are inclusive: 80 by 30 is labelled, a tenth of a point less on either side is
  // not. An empty name gets no label however large its box.
  for (const Case& testCase : {Case{{0, 0, 80, 30}, "a", true}, Case{{0, 0, 79.9, 30}, "a", false},
                               Case{{0, 0, 80, 29.9}, "a", false}, Case{{0, 0, 300, 300}, "", false}}) {
    EXPECT_EQ(IcicleRasterizer::hasLabel({"/a", testCase.rect, 1}, testCase.name), testCase.labelled)
        << testCase.rect.width << " by " << testCase.rect.height << " '" << testCase.name << "'";
  }
  const QFontMetricsF metrics(IcicleRasterizer::labelFont());
  const QString cut = IcicleRasterizer::labelText("a-rather-long-file-name-that-cannot-fit.bin", metrics, 72);
  EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();
  EXPECT_LE(metrics.horizontalAdvance(cut), 72);
  EXPECT_EQ(IcicleRasterizer::labelText("short", metrics, 72), "short");
  // A name with non-ASCII letters comes back between U+2068 and U+2069, the Unicode marks that
  // isolate a run's text direction, while plain "short" is returned unchanged.
  EXPECT_EQ(IcicleRasterizer::labelText("r\xC3\xA9sum\xC3\xA9", metrics, 72), QString::fromUtf8("\u2068r\xC3\xA9sum\xC3\xA9\u2069"));
  const QString nothingFits = IcicleRasterizer::labelText("wide", metrics, 0.5);
  EXPECT_FALSE(nothingFits.isEmpty());
}

TEST(IcicleRasterizerTest, LabelsAreDarkOnLightBoxesAndWhiteOnDarkOnes) {
  struct Case {
    const char* what;
    IcicleLaidOutBox box;
    BoxInfo info;
    ColorMode mode;
    bool darkText;
  };
  const std::vector<Case> cases{
      {"a folder's wash, light", {"/d", {0, 0, 200, 40}, 1}, {NodeKind::directory, "d"}, ColorMode::light, true},
      {"a folder's wash, dark", {"/d", {0, 0, 200, 40}, 1}, {NodeKind::directory, "d"}, ColorMode::dark, false},
      {"a dark archive colour", {"/a.zip", {0, 0, 200, 40}, 1}, {NodeKind::file, "a.zip"}, ColorMode::light, false},
  };
  for (const Case& testCase : cases) {
    const IcicleBoxStyle style =
        IcicleRasterizer::boxStyle(testCase.box, &testCase.info, testCase.mode, ColorTheme::casino);
    const QColor box = style.fill;
    const QColor behind = IcicleRasterizer::viewBackground(testCase.mode);
    // The label is read against what the eye sees, so the translucent fill is first blended over
    // the view's background: an alpha of 0.18 gives 18% folder colour and 82% background. Contrast
    // with the raw fill would judge a colour that is not on screen.
    const QColor seen = QColor::fromRgbF(box.redF() * box.alphaF() + behind.redF() * (1 - box.alphaF()),
                                         box.greenF() * box.alphaF() + behind.greenF() * (1 - box.alphaF()),
                                         box.blueF() * box.alphaF() + behind.blueF() * (1 - box.alphaF()));
    const QColor label = IcicleRasterizer::labelColor(style, testCase.mode);
    EXPECT_EQ(label.lightnessF() < 0.5, testCase.darkText) << testCase.what;
    const SRGBComponents text{label.redF(), label.greenF(), label.blueF()};
    EXPECT_GE(ColorContrast::ratio(text, {seen.redF(), seen.greenF(), seen.blueF()}), 3.5) << testCase.what;
  }
}

TEST(IcicleRasterizerTest, BitmapSizesAndLabelsShowInThePicture) {
  ensureOffscreenApplication();
  // 100.4 x 2 = 200.8 rounds to 201 pixels and 50.25 x 2 = 100.5 rounds up to 101, while the size
  // in points stays unrounded.
  const auto odd = IcicleRasterizer::renderBitmap({}, {}, ColorMode::light, ColorTheme::casino, 100.4, 50.25, 2);
  EXPECT_EQ(odd->pixels.size(), QSize(201, 101));
  EXPECT_EQ(odd->widthPoints, 100.4);
  // 0.2 x 2 = 0.4 would round to no pixels at all, so each side is raised to 1.
  const auto tiny = IcicleRasterizer::renderBitmap({}, {}, ColorMode::light, ColorTheme::casino, 0.2, 0.2, 2);
  EXPECT_EQ(tiny->pixels.size(), QSize(1, 1));

  const std::vector<IcicleLaidOutBox> boxes{{"/big.bin", {0, 0, 200, 40}, 0}};
  // The two pictures share box, kind and colours and differ only in the name, so a differing pixel
  // can come only from the label.
  const auto named = IcicleRasterizer::renderBitmap(boxes, {{"/big.bin", BoxInfo{NodeKind::file, "MMMM"}}},
                                                    ColorMode::light, ColorTheme::casino, 200, 40, 1);
  const auto unnamed = IcicleRasterizer::renderBitmap(boxes, {{"/big.bin", BoxInfo{NodeKind::file, ""}}},
                                                      ColorMode::light, ColorTheme::casino, 200, 40, 1);
  EXPECT_NE(named->pixels, unnamed->pixels);
  EXPECT_EQ(named->pixels.pixelColor(150, 30), unnamed->pixels.pixelColor(150, 30));  // away from the text
}

TEST(IcicleRenderTest, RenderRetainedEstimateAndEquality) {
  ensureOffscreenApplication();
  const IndexNode tree = treemap_test::folder("/", {treemap_test::file("a", 3), treemap_test::file("b", 1)});
  IcicleLayoutKey key;
  key.colorMode = ColorMode::dark;
  const IcicleRender render = IcicleRender::render(key, tree, "/", 6, std::nullopt, {0, 0, 100, 50}, 1);
  EXPECT_EQ(render.boxes.size(), 3u);
  EXPECT_EQ(render.retainedData.bitmap.estimatedRetainedBytes, 100u * 50u * 4u);

  std::vector<IcicleLaidOutBox> boxes;
  for (int index = 0; index < 1000; ++index) {
    boxes.push_back({"/" + std::string(35, 'p') + std::to_string(1000 + index), {}, 1});  // 40 bytes each
  }
  const auto image = std::make_shared<const PointSizedImage>();
  const IcicleRender a = IcicleRender::make(key, boxes, image);
  EXPECT_EQ(a.retainedData.boxes.estimatedRetainedBytes, 96'000u);
  EXPECT_EQ(a.retainedData.boxes.logicalStringUTF8Bytes, 40'000u);
  EXPECT_EQ(a, IcicleRender::make(key, boxes, image));
  // Images are told apart by pointer, not content: a second default image makes the render unequal
  // though nothing else changed.
  EXPECT_NE(a, IcicleRender::make(key, boxes, std::make_shared<const PointSizedImage>()));
  // The keys differ only in colour mode, so this fails if the hash leaves that field out.
  EXPECT_NE(IcicleLayoutKeyHash{}(key), IcicleLayoutKeyHash{}(IcicleLayoutKey{}));
}

}  // namespace
}  // namespace quorrel
