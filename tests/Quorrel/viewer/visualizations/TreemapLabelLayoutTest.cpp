/*
 * Checks which treemap tiles get a label, how text is shortened to fit, and where names, details
 * and the explain strip are placed. A fake metrics class replaces real font measuring with fixed
 * arithmetic, so each expected width and rect can be worked out by hand. Tiles are first chosen by
 * size or taken from an interaction index, then each gets its inset area and its text fitted into
 * it. Capacity tiles follow their own path, with fewer lines as the height shrinks.
 */
#include "Quorrel/viewer/visualizations/TreemapLabelLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/text/UnicodeText.h"
#include "tests/Quorrel/viewer/visualizations/TreemapTestTiles.h"

namespace quorrel {
namespace {

// Every character (grapheme) is 6 points wide at 10 points and scales with the size; lines are
// 1.2 times the size high, and "…" alone is as wide as one character.
class FixedTreemapMetrics final : public TreemapTextMetrics {
 public:
  double width(std::string_view text, const TreemapFont& font) const override {
    return static_cast<double>(graphemeCount(text)) * 0.6 * font.pixelSize * widthFactor;
  }
  double height(std::string_view, const TreemapFont& font) const override { return font.pixelSize * 1.2; }
  double widthFactor = 1;
};

struct LabelFixture : ::testing::Test {
  // The layout below is constructed with these metrics, so they must be declared before it.
  FixedTreemapMetrics metrics;
  TreemapLabelLayout layout{metrics, {10, TreemapFont::Weight::medium}, {10, TreemapFont::Weight::semibold}};
};

TEST_F(LabelFixture, WithoutAnIndexTheFirst250WideAndTallEnoughTilesAreLabelled) {
  std::vector<TreemapLayoutSnapshot::LaidOutLeaf> leaves;
  for (int i = 0; i < 1000; ++i) {
    leaves.push_back(treemapTestLeaf("/r/f" + std::to_string(i), {0, 0, 100, 100}));
  }
  const auto chosen = TreemapLabelLayout::labelledLeaves(leaves, nullptr, 100);
  ASSERT_EQ(chosen.size(), 250U);
  EXPECT_EQ(chosen.front(), 0U);
  EXPECT_EQ(chosen.back(), 249U);

  // Both limits are inclusive: 60 by 24 is labelled, while 59.9 wide or 23.9 high is not.
  const std::vector<TreemapLayoutSnapshot::LaidOutLeaf> edges{treemapTestLeaf("/r/narrow", {0, 0, 59.9, 40}),
                                                              treemapTestLeaf("/r/just", {0, 0, 60, 24}),
                                                              treemapTestLeaf("/r/flat", {0, 0, 200, 23.9})};
  EXPECT_EQ(TreemapLabelLayout::labelledLeaves(edges, nullptr, 60), std::vector<std::size_t>{1});
}

TEST_F(LabelFixture, WithAnIndexItsListIsUsedWhateverTheMinimumWidth) {
  std::vector<TreemapLayoutSnapshot::LaidOutLeaf> leaves{treemapTestLeaf("/r/a", {0, 0, 300, 200}),
                                                         treemapTestLeaf("/r/b", {300, 0, 50, 200})};
  const TreemapInteractionIndex index(leaves, {}, 350, 200);
  const auto wide = TreemapLabelLayout::labelledLeaves(leaves, &index, 60);
  // A minimum of 400 is wider than either tile, yet the list is unchanged: with an index the width
  // given here plays no part.
  EXPECT_EQ(TreemapLabelLayout::labelledLeaves(leaves, &index, 400), wide);
  // An index built for more leaves than the render holds: its extra answers are skipped.
  leaves.pop_back();
  // The index still knows two leaves while one is left, so an unfiltered answer of 1 would read
  // past the end of the vector.
  for (const std::size_t at : TreemapLabelLayout::labelledLeaves(leaves, &index, 60)) {
    EXPECT_LT(at, leaves.size());
  }
}

TEST_F(LabelFixture, FittingShortensByWholeCharactersAndNeverPastTheEllipsis) {
  struct Case {
    std::string text;
    double width;
    std::optional<std::string> fitted;
  } cases[] = {
      {"abcdef", 36, "abcdef"},                   // exactly fits: whole, no "…"
      {"abcdef", 35.9, "abcd\xE2\x80\xA6"},       // 5 characters of 6 points
      {"abcdef", 6, "\xE2\x80\xA6"},              // "…" alone fits, "a…" does not
      {"abcdef", 5.9, std::nullopt},              // not even "…"
      {"", 100, std::nullopt},
      {"abc", 0, std::nullopt},
      {"\xF0\x9F\x87\xA8\xF0\x9F\x87\xA6xyz", 18, "\xF0\x9F\x87\xA8\xF0\x9F\x87\xA6x\xE2\x80\xA6"},  // a flag stays whole
  };
  for (const auto& c : cases) {
    // The ellipsis uses up one character of the width. In the last case 18 points hold three
    // characters: the flag, made of two code points but counted as one, then x, then the ellipsis.
    EXPECT_EQ(layout.fittedLabel(c.text, {10, TreemapFont::Weight::medium}, c.width), c.fitted) << c.text << " " << c.width;
  }
}

TEST_F(LabelFixture, RegularLabelsSitInsideTheirTileInsetByFourAndTinyTilesGetNone) {
  const std::vector<TreemapLayoutSnapshot::LaidOutLeaf> leaves{treemapTestLeaf("/r/movie.mp4", {10, 20, 120, 60}),
                                                               treemapTestLeaf("/r/x", {0, 0, 2, 100})};
  // With a minimum width of 1 the tile 2 points wide is not ruled out by that limit, but an inset
  // of 4 on each side leaves it no room for text.
  const auto labels = layout.labels(leaves, nullptr, 1);
  ASSERT_EQ(labels.size(), 1U);
  EXPECT_EQ(labels[0].leafIndex, 0U);
  EXPECT_EQ(labels[0].text, "movie.mp4");
  // The inset moves the origin by 4 and takes 8 from each side length: 10 + 4, 20 + 4, 120 - 8, 60
  // - 8.
  EXPECT_EQ(labels[0].rect, (TreemapLabelLayout::Rect{14, 24, 112, 52}));
}

TEST_F(LabelFixture, CapacityTilesGetTwoLinesThenTheNameThenARegularLabel) {
  const double name = layout.lineHeight(TreemapLabelLayout::kCapacityNameFont);      // 14 (13.2 rounded up)
  const double detail = layout.lineHeight(TreemapLabelLayout::kCapacityDetailFont);  // 12
  // Asserted rather than expected, because the tile heights below are computed from these two
  // values.
  ASSERT_EQ(name, 14);
  ASSERT_EQ(detail, 12);
  const auto labelOf = [&](double height) {
    return layout.label(0, treemapTestCapacityLeaf(true, {0, 0, 400, height}, 5'000'000'000));
  };
  // Two lines need 4 + 14 + 1 + 12 + 4 = 35 points: the insets, both lines and a gap of 1 between
  // them.
  const auto twoLines = labelOf(8 + name + 1 + detail);
  ASSERT_TRUE(twoLines && twoLines->capacityLabel);
  EXPECT_EQ(twoLines->capacityLabel->name, "Free space");
  EXPECT_EQ(twoLines->capacityLabel->detail, "5 GB");
  EXPECT_EQ(twoLines->capacityLabel->detailRect, (TreemapLabelLayout::Rect{4, 4 + name + 1, 392, detail}));

  // One point less, 34, loses the gap, so the detail line is dropped and the name stays.
  const auto nameOnly = labelOf(8 + name + detail);
  ASSERT_TRUE(nameOnly && nameOnly->capacityLabel);
  EXPECT_FALSE(nameOnly->capacityLabel->detail);
  EXPECT_FALSE(nameOnly->capacityLabel->detailRect);

  const auto regular = labelOf(18);  // inner area 10 high: under 12
  ASSERT_TRUE(regular);
  EXPECT_FALSE(regular->capacityLabel);
  EXPECT_EQ(regular->text, "Free space");
}

TEST_F(LabelFixture, TheOtherUsedTileLeavesRoomForTheExplainStrip) {
  const double strip = layout.explainStripHeight();  // 12 + 12 + 16
  ASSERT_EQ(strip, 40);
  // The strip takes the bottom 40 points, from y = 160. The text block starts at the usual inset
  // and is as high as both lines and their gap, 27 points.
  const auto [text, stripRect] = layout.unscannedTileLayout({0, 0, 300, 200});
  EXPECT_EQ(stripRect, (TreemapLabelLayout::Rect{0, 160, 300, 40}));
  EXPECT_EQ(text, (TreemapLabelLayout::Rect{4, 4, 292, 14 + 1 + 12}));
  // Shorter than the strip plus 12 points of text: no label.
  const std::vector leaves{treemapTestCapacityLeaf(false, {0, 0, 300, strip + 4 + 4 + 11.9}, 1)};
  EXPECT_TRUE(layout.labels(leaves, nullptr, 1).empty());
  // The tile is found although it is too short for a label; the first argument alone can turn that
  // off.
  EXPECT_TRUE(treemapUnscannedTileRect(true, leaves));
  EXPECT_FALSE(treemapUnscannedTileRect(false, leaves));
}

TEST_F(LabelFixture, TheExplainChipShortensWithTheTileWidth) {
  using Form = TreemapLabelLayout::ExplainChipForm;
  EXPECT_EQ(layout.explainChipForm(200), Form::titled);
  EXPECT_EQ(layout.explainChipForm(150), Form::details);
  EXPECT_EQ(layout.explainChipForm(90), Form::symbolOnly);
  // A larger caption font scales the thresholds.
  const TreemapLabelLayout larger(metrics, {10, TreemapFont::Weight::medium}, {20, TreemapFont::Weight::semibold});
  // Twice the caption size makes 200 points too narrow for the titled form that fits at size 10.
  EXPECT_EQ(larger.explainChipForm(200), Form::details);
}

TEST(TreemapLabelSettings, NonsenseSettingsReadAsTheirDefaults) {
  // NaN compares false with every number, so a plain check for values of zero or less would let it
  // through.
  for (const double stored : {0.0, -3.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(TreemapLabelLayout::sanitizedMinimumWidth(stored), 60);
    EXPECT_EQ(TreemapLabelLayout::sanitizedFontSize(stored), 10);
  }
  EXPECT_EQ(TreemapLabelLayout::sanitizedFontSize(14), 14);
}

}  // namespace
}  // namespace quorrel
