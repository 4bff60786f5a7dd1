/*
 * Paints a small treemap into images and checks the painter by its pixels. The fixture renders the
 * tree anew for a test, which adds a layer such as labels, a selection, a tooltip or a category to
 * the painter's inputs and compares the picture with one painted without it. Pixels in the layer's
 * area must change, while those outside stay as they were. The last test also holds the two-step
 * route, prepared back layers with the rest over them, to the result of one direct paint.
 */
#include "Quorrel/viewer/visualizations/render/TreemapLayerPainter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "Quorrel/layout/TreemapLayoutEngine.h"
#include "Quorrel/viewer/visualizations/TreemapInteraction.h"
#include "Quorrel/viewer/visualizations/render/TreemapQtTextMetrics.h"
#include "tests/Quorrel/OffscreenApplication.h"
#include "tests/Quorrel/layout/TreemapTestTree.h"

namespace quorrel {
namespace {

// A 600 × 400 treemap of a small folder, with the free-space tile, drawn at scale 1.
struct PainterFixture : ::testing::Test {
  // The initializer runs before the test body, so the application is created here, ahead of the
  // render and of metrics, which is declared later and therefore constructed later.
  TreemapRender render = [] {
    ensureOffscreenApplication();
    TreemapLayoutKey key;
    key.rootPath = "/r";
    key.zoomedPath = "/r";
    key.freeSpaceBytes = 300;
    using treemap_test::file;
    using treemap_test::folder;
    return TreemapRender::render(
        key, folder("r", {file("movie.mp4", 500), folder("src", {file("main.cpp", 200), file("util.cpp", 100)}),
                          file("song.mp3", 100)}),
        "/r", {0, 0, 600, 400}, ColorMode::dark, 1);
  }();
  TreemapQtTextMetrics metrics;

  // The result points at the fixture's render, so it must not outlive the fixture. It sets no
  // optional layer; a test adds the ones it examines, and the unchanged inputs serve as the bare
  // picture.
  TreemapLayerPainter::Inputs inputs() const {
    TreemapLayerPainter::Inputs in;
    in.size = QSizeF(600, 400);
    in.drawn = &render;
    return in;
  }
  // The opaque black fill gives two pictures the same ground, so a differing pixel can come only
  // from differing inputs.
  static QImage painted(const TreemapLayerPainter::Inputs& in) {
    QImage image(600, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    TreemapLayerPainter::paint(painter, in);
    return image;
  }
  // The reference points into render.leaves. A missing path throws, which fails the test instead
  // of handing back a tile that is not there.
  const TreemapRender::Leaf& leaf(std::string_view path) const {
    for (const auto& candidate : *render.leaves) {
      if (candidate.path == path) {
        return candidate;
      }
    }
    throw std::logic_error("no tile");
  }
};

TEST_F(PainterFixture, LabelPixelsLieOnlyInsideTheirTiles) {
  auto labelled = inputs();
  const TreemapLabelLayout layout(metrics, {10, TreemapFont::Weight::medium}, {10, TreemapFont::Weight::semibold});
  labelled.labels = layout.labels(*render.leaves, render.interactionIndex.get(), 60);
  // Without a few labels the loop below could pass with nothing to check.
  ASSERT_GE(labelled.labels.size(), 4U);
  const QImage bare = painted(inputs());
  const QImage withLabels = painted(labelled);
  int changed = 0;
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 600; ++x) {
      if (bare.pixel(x, y) == withLabels.pixel(x, y)) {
        continue;
      }
      ++changed;
      const bool inside = std::ranges::any_of(labelled.labels, [&](const auto& label) {
        const LayoutRect& tile = (*render.leaves)[label.leafIndex].rect;
        // The tile is half open: with x 0 and width 100, pixels 0 to 99 belong to it and pixel 100
        // does not.
        return x >= tile.x && x < tile.x + tile.width && y >= tile.y && y < tile.y + tile.height;
      });
      ASSERT_TRUE(inside) << x << "," << y;
    }
  }
  EXPECT_GT(changed, 100);
}

TEST_F(PainterFixture, TheSelectedTileHasACyanOutlineOnItsEdgeAndCapacityTilesStayUnmarked) {
  const auto& movie = leaf("/r/movie.mp4");
  auto selected = inputs();
  selected.selection = {movie.rect};
  selected.capacityTiles = TreemapHighlights::capacityTileRects(*render.leaves);
  const QImage image = painted(selected);
  // Three pixels in from the left edge, at half height, lands on the outline and keeps away from
  // the corners.
  const QColor edge = image.pixelColor(static_cast<int>(movie.rect.x + 3), static_cast<int>(movie.rect.y + movie.rect.height / 2));
  EXPECT_LT(edge.red(), 60);
  EXPECT_GT(edge.green(), 180);
  EXPECT_GT(edge.blue(), 220);

  // The whole view selected: the free-space tile keeps its pixels.
  const auto& free = leaf(TreemapLayoutEngine::freeSpacePath);
  // The selection contains the free-space tile here, so an unchanged centre pixel shows that the
  // capacity rectangles are left out of the marking.
  selected.selection = {{0, 0, 600, 400}};
  const QImage whole = painted(selected);
  const QImage bare = painted(inputs());
  const QPoint inFree(static_cast<int>(free.rect.x + free.rect.width / 2), static_cast<int>(free.rect.y + free.rect.height / 2));
  EXPECT_EQ(whole.pixel(inFree), bare.pixel(inFree));
}

TEST_F(PainterFixture, TheTooltipNamesTheTileUnderThePointerBesideIt) {
  const auto& song = leaf("/r/song.mp3");
  const QPointF pointer(song.rect.x + song.rect.width / 2, song.rect.y + song.rect.height / 2);
  const TreemapInteraction::Frame frame{*render.leaves, *render.containers, render.interactionIndex.get(), "/r", {}};
  auto hovered = inputs();
  hovered.hover = pointer;
  hovered.tooltip = TreemapInteraction::tooltipText(frame, {pointer.x(), pointer.y()});
  ASSERT_EQ(hovered.tooltip, "/r/song.mp3");
  const QImage image = painted(hovered);
  const QImage bare = painted(inputs());
  const QPointF centre = TreemapLayerPainter::tooltipCentre(pointer, QSizeF(600, 400));
  // Thirty pixels left of the tooltip's centre is still within its box, and the corner at 5, 5 is
  // far enough from the pointer to stay as it was.
  EXPECT_NE(image.pixel(centre.toPoint() + QPoint(-30, 0)), bare.pixel(centre.toPoint() + QPoint(-30, 0)));
  EXPECT_EQ(image.pixel(5, 5), bare.pixel(5, 5));
}

// The caption's title row starts with the symbol of the tile's change, before its name.
TEST_F(PainterFixture, TheGrowthCaptionLeadsItsTitleWithTheChangesSymbol) {
  auto captioned = [&](std::string symbol) {
    auto in = inputs();
    // With no treemap drawn, the two pictures can differ only through the symbol.
    in.drawn = nullptr;
    in.growthCaption = DeltaTreemapTilePresentation{"movie.mp4", "Added since starting scan", std::move(symbol),
                                                    "500 bytes", "Unavailable", "Unavailable", {}};
    return painted(in);
  };
  const QImage withSymbol = captioned("plus.circle.fill");
  const QImage without = captioned("");
  // The card's place is asked for with an empty presentation, so the sampled square relies on the
  // card's top left corner not moving with its texts.
  const QRectF card = TreemapLayerPainter::hoverBounds([&] {
    auto in = inputs();
    in.growthCaption = DeltaTreemapTilePresentation{};
    return in;
  }());
  int differing = 0;
  // Scans 12 by 12 pixels, starting 10 pixels inside the card's top left corner. More than 20 of
  // these 144 pixels must differ, so a few stray ones are not enough.
  for (int y = static_cast<int>(card.top()) + 10; y < static_cast<int>(card.top()) + 22; ++y) {
    for (int x = static_cast<int>(card.left()) + 10; x < static_cast<int>(card.left()) + 22; ++x) {
      differing += withSymbol.pixel(x, y) != without.pixel(x, y) ? 1 : 0;
    }
  }
  EXPECT_GT(differing, 20);
}

// Only geometry is checked. A box 460 wide fits in a view of 600 only while its centre lies
// between 230 and 370, so a pointer at 2 or 598 forces it to shift.
TEST(TreemapTooltip, AWideTooltipNearAnEdgeStaysInsideTheView) {
  const QSizeF view(600, 400);
  const QSizeF box(460, 24);
  struct Case {
    const char* what;
    QPointF pointer;
  };
  for (const Case& c : {Case{"left edge", {2, 100}}, Case{"right edge", {598, 100}}, Case{"bottom", {300, 399}},
                        Case{"top-left corner", {0, 0}}}) {
    const QRectF rect = TreemapLayerPainter::tooltipRect(TreemapLayerPainter::tooltipCentre(c.pointer, view), box, view);
    EXPECT_TRUE(QRectF(QPointF(0, 0), view).contains(rect)) << c.what << ": " << rect.x() << "," << rect.y();
  }
  // Centred on 300, 150 the box spans 70 to 530 across and 138 to 162 down, so nothing has to move
  // it.
  const QRectF middle = TreemapLayerPainter::tooltipRect({300, 150}, box, view);
  EXPECT_EQ(middle.center(), QPointF(300, 150)) << "centred where it fits";
}

TEST_F(PainterFixture, ACategoryDarkensTheWholeMapAndLightsItsTiles) {
  const auto& movie = leaf("/r/movie.mp4");
  const auto& song = leaf("/r/song.mp3");
  auto lit = inputs();
  lit.category = TreemapHighlights::category(*render.leaves, FileKindCategory::video, 20'000);
  ASSERT_EQ(lit.category->rects, std::vector<LayoutRect>{movie.rect});
  auto nothingLit = inputs();
  // A category that is set but has no rectangles darkens without lighting, unlike an unset
  // category; it gives the reference for a tile left dark.
  nothingLit.category = TreemapHighlights::Lit{};
  const QImage image = painted(lit);
  const QImage dark = painted(nothingLit);
  const QImage bare = painted(inputs());
  const auto centre = [](const LayoutRect& r) {
    return QPoint(static_cast<int>(r.x + r.width / 2), static_cast<int>(r.y + r.height / 2));
  };
  EXPECT_LT(dark.pixelColor(centre(song.rect)).lightness(), bare.pixelColor(centre(song.rect)).lightness());
  EXPECT_EQ(image.pixel(centre(song.rect)), dark.pixel(centre(song.rect)));
  EXPECT_GT(image.pixelColor(centre(movie.rect)).lightness(), dark.pixelColor(centre(movie.rect)).lightness());
}

// The view draws its back layers from an image prepared off the main queue, and only the front
// ones over it: the picture must be the one drawn directly, at either scale, and the pointer's
// layers must cover no more than their bounds say.
TEST_F(PainterFixture, PreparedBackLayersDrawTheSamePictureAsADirectPaint) {
  const TreemapLabelLayout layout(metrics, {10, TreemapFont::Weight::medium}, {10, TreemapFont::Weight::semibold});
  TreemapLayerPainter::Inputs shown = inputs();
  shown.labels = layout.labels(*render.leaves, render.interactionIndex.get(), 60);
  shown.filter = TreemapHighlights::category(*render.leaves, FileKindCategory::video, 20'000);
  shown.hover = QPointF(100, 100);
  shown.tooltip = "movie.mp4";
  shown.selection = {leaf("/r/movie.mp4").rect};
  for (const qreal scale : {1.0, 2.0}) {
    // The prepared image is left unfilled while the direct one is filled with black, so equality
    // also requires paintOver to cover every pixel, using the black background handed to
    // backLayers.
    QImage prepared(static_cast<int>(600 * scale), static_cast<int>(400 * scale), QImage::Format_ARGB32_Premultiplied);
    prepared.setDevicePixelRatio(scale);
    QImage direct = prepared;
    direct.fill(Qt::black);
    QPainter over(&prepared);
    TreemapLayerPainter::paintOver(over, TreemapLayerPainter::backLayers(shown, scale, Qt::black), shown);
    over.end();
    QPainter plain(&direct);
    TreemapLayerPainter::paint(plain, shown);
    plain.end();
    EXPECT_EQ(prepared, direct) << "scale " << scale;

    // Without the pointer's layers, only what their bounds cover differs.
    auto away = shown;
    away.hover.reset();
    away.tooltip.reset();
    QImage without = direct;
    without.fill(Qt::black);
    QPainter bare(&without);
    TreemapLayerPainter::paint(bare, away);
    bare.end();
    // Rounds outwards to whole pixels, so a pixel the bounds touch only partly counts as inside.
    const QRect bounds = TreemapLayerPainter::hoverBounds(shown).toAlignedRect();
    ASSERT_FALSE(bounds.isEmpty());
    EXPECT_TRUE(TreemapLayerPainter::hoverBounds(away).isEmpty());
    // Guards against a pass in which the pointer's layers drew nothing at all.
    bool differsInside = false;
    for (int y = 0; y < direct.height(); ++y) {
      for (int x = 0; x < direct.width(); ++x) {
        if (direct.pixel(x, y) != without.pixel(x, y)) {
          // The loops run over device pixels and the bounds are in view coordinates: at scale 2,
          // pixel 401 belongs to view position 200.
          const bool inside = bounds.contains(QPoint(static_cast<int>(x / scale), static_cast<int>(y / scale)));
          ASSERT_TRUE(inside) << "a tooltip pixel outside its bounds at " << x << ", " << y;
          differsInside = true;
        }
      }
    }
    EXPECT_TRUE(differsInside);
  }
}

}  // namespace
}  // namespace quorrel
