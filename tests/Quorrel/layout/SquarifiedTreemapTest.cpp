/*
 * Checks a layout that cuts a rectangle into tiles with areas proportional to their weights, built
 * from rows that close once another tile would worsen their worst side ratio. Worked cases fix
 * positions and the handling of zero, negative, NaN and infinite weights. Random cases compare the
 * layout with referenceLayout, a slower form of the same walk, and check that the tiles cover the
 * rectangle without overlap. Results come back in input order, whatever order the tiles were
 * placed in, and the checks index by that.
 */
#include "Quorrel/layout/SquarifiedTreemap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace quorrel {
namespace {

constexpr double kNaNWeight = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfiniteWeight = std::numeric_limits<double>::infinity();

std::vector<WeightedItem<int>> numbered(const std::vector<double>& weights) {
  std::vector<WeightedItem<int>> items;
  for (std::size_t index = 0; index < weights.size(); ++index) {
    items.push_back({static_cast<int>(index), weights[index]});
  }
  return items;
}

void expectRectsNear(const std::vector<LaidOutRect<int>>& actual, const std::vector<LayoutRect>& expected) {
  // A fatal assertion returns from this helper alone; the calling test goes on with its next case.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t index = 0; index < expected.size(); ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(actual[index].id, static_cast<int>(index));
    EXPECT_NEAR(actual[index].rect.x, expected[index].x, 1e-9);
    EXPECT_NEAR(actual[index].rect.y, expected[index].y, 1e-9);
    EXPECT_NEAR(actual[index].rect.width, expected[index].width, 1e-9);
    EXPECT_NEAR(actual[index].rect.height, expected[index].height, 1e-9);
  }
}

// The row walk as plainly as it can be written: every step scans the whole row for its worst
// ratio. The layout keeps running figures instead and must give the very same rectangles.
std::vector<LaidOutRect<int>> referenceLayout(const std::vector<double>& weights, LayoutRect r) {
  const std::size_t n = weights.size();
  std::vector<double> clamped(n);
  double total = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // NaN fails the comparison too, so it becomes 0. The sort below needs that, since NaN would
    // break its strict weak ordering.
    clamped[i] = weights[i] >= 0 ? weights[i] : 0.0;
    total += clamped[i];
  }
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) {
    order[i] = i;
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return clamped[a] > clamped[b]; });
  // Turns weights into areas that add up to the rectangle. This needs a positive total, as the
  // quotient is not finite for 0.
  const double scale = (r.width * r.height) / total;
  std::vector<LaidOutRect<int>> out(n);
  std::vector<std::size_t> row;
  // Returns the largest long-to-short ratio among the tiles if the row ran along side, or none if
  // the row has no area. Zero-area tiles are skipped, since their ratio would be infinite. Areas 6
  // and 6 on side 4 give t = 3 and l = 2, so the result is 1.5.
  const auto worst = [&](const std::vector<std::size_t>& tiles, double side, double none) {
    double sum = 0;
    for (std::size_t k : tiles) {
      sum += scale * clamped[k];
    }
    if (!(sum > 0)) {
      return none;
    }
    const double t = sum / side;
    double result = none;
    bool any = false;
    for (std::size_t k : tiles) {
      const double a = scale * clamped[k];
      if (a > 0) {
        const double l = a / t;
        result = any ? std::max(result, std::max(l / t, t / l)) : std::max(l / t, t / l);
        any = true;
      }
    }
    return result;
  };
  const auto place = [&] {
    double sum = 0;
    for (std::size_t k : row) {
      sum += scale * clamped[k];
    }
    // A wide or square rectangle gets a column at its left, with tiles stacked downward; a tall
    // one gets a row across the top. Either way the tiles run along the shorter side, the one used
    // for the ratios.
    if (r.width >= r.height) {
      const double t = r.height > 0 ? sum / r.height : 0.0;
      double y = r.y;
      for (std::size_t k : row) {
        const double l = t > 0 ? scale * clamped[k] / t : 0.0;
        out[k] = {static_cast<int>(k), {r.x, y, t, l}};
        y += l;
      }
      // Rounding can make t slightly larger than the width left, hence the floor at 0.
      r = {r.x + t, r.y, std::max(r.width - t, 0.0), r.height};
    } else {
      const double t = r.width > 0 ? sum / r.width : 0.0;
      double x = r.x;
      for (std::size_t k : row) {
        const double l = t > 0 ? scale * clamped[k] / t : 0.0;
        out[k] = {static_cast<int>(k), {x, r.y, l, t}};
        x += l;
      }
      r = {r.x, r.y + t, r.width, std::max(r.height - t, 0.0)};
    }
    row.clear();
  };
  // An item is passed only when it joins. After place() the row is empty, so the same item joins
  // in the next round, and the loop ends.
  for (std::size_t i = 0; i < n;) {
    const double side = r.height < r.width ? r.height : r.width;
    // With no side left, worst would divide by 0, so all remaining items join one row.
    bool joins = row.empty() || !(side > 0);
    if (!joins) {
      const double current = worst(row, side, kInfiniteWeight);
      std::vector<std::size_t> grown = row;
      grown.push_back(order[i]);
      const double next = worst(grown, side, 0.0);
      // Ties join. When next is 0 even the grown row has no area, and the item joins if the
      // current row has none either, which worst reported as infinity.
      joins = next != 0 ? next <= current : current == kInfiniteWeight;
    }
    if (joins) {
      row.push_back(order[i]);
      ++i;
    } else {
      place();
    }
  }
  if (!row.empty()) {
    place();
  }
  return out;
}

struct LayoutCase {
  std::string name;
  std::vector<double> weights;
  LayoutRect rect;
  std::vector<LayoutRect> expected;
};

TEST(SquarifiedTreemap, LaysOutTheWorkedExamples) {
  // In the seven-rectangle case the scale is 24 / 24 = 1. On side 4, {6} has a worst ratio of 2.67
  // and {6, 6} one of 1.5, but {6, 6, 4} one of 4, so the row closes with two tiles 3 wide and 2
  // high. That leaves 3 by 4, and the next row runs across its top.
  const std::vector<LayoutCase> cases{
      {"none", {}, {0, 0, 6, 4}, {}},
      {"one item takes all, whatever its weight", {-3}, {1, 2, 6, 4}, {{1, 2, 6, 4}}},
      {"one not-a-number item takes all", {kNaNWeight}, {1, 2, 6, 4}, {{1, 2, 6, 4}}},
      {"no positive weight", {0, -1, kNaNWeight}, {5, 7, 6, 4}, {{5, 7, 0, 0}, {5, 7, 0, 0}, {5, 7, 0, 0}}},
      {"seven rectangles",
       {6, 6, 4, 3, 2, 2, 1},
       {0, 0, 6, 4},
       {{0, 0, 3, 2},
        {0, 2, 3, 2},
        {3, 0, 12.0 / 7, 7.0 / 3},
        {3 + 12.0 / 7, 0, 9.0 / 7, 7.0 / 3},
        {3, 7.0 / 3, 1.2, 5.0 / 3},
        {4.2, 7.0 / 3, 1.2, 5.0 / 3},
        {5.4, 7.0 / 3, 0.6, 5.0 / 3}}},
      {"a worse ratio closes the row", {1, 1}, {0, 0, 200, 100}, {{0, 0, 100, 100}, {100, 0, 100, 100}}},
      {"zero and negative weights end the last column",
       {3, 0, -2, 1},
       {10, 20, 40, 10},
       {{10, 20, 30, 10}, {40, 30, 10, 0}, {40, 30, 10, 0}, {40, 20, 10, 10}}},
      {"zero width", {2, 1, 1}, {3, 4, 0, 10}, {{3, 4, 0, 0}, {3, 4, 0, 0}, {3, 4, 0, 0}}},
      {"a negative side counts as empty", {2, 1}, {3, 4, -5, 10}, {{3, 4, 0, 0}, {3, 4, 0, 0}}},
      {"a square places its row as a column on the left", {1, 1, 1, 1}, {0, 0, 2, 2},
       {{0, 0, 1, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, 1, 1}}},
      {"an infinite weight counts as nothing", {kInfiniteWeight, 1}, {0, 0, 4, 2}, {{0, 2, 4, 0}, {0, 0, 4, 2}}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto items = numbered(c.weights);
    expectRectsNear(SquarifiedTreemap::layout<int>(items, c.rect), c.expected);
  }
}

TEST(SquarifiedTreemap, EqualWeightsKeepInputOrderAndTheGivenOrderFormAgrees) {
  const auto equal = numbered({1, 1, 1});
  const auto rects = SquarifiedTreemap::layout<int>(equal, {0, 0, 3, 1});
  EXPECT_EQ(rects[0].rect.x, 0);
  EXPECT_NEAR(rects[1].rect.x, 1, 1e-12);
  EXPECT_NEAR(rects[2].rect.x, 2, 1e-12);

  const auto descending = numbered({9, 7, 7, 4, 2, 1, 1, 0});
  EXPECT_EQ(SquarifiedTreemap::squarify<int>(descending, {0, 0, 13, 7}),
            SquarifiedTreemap::layout<int>(descending, {0, 0, 13, 7}));
  // Out of order, the given-order form keeps the first item first.
  const auto ascending = numbered({1, 9});
  // At scale 1 and height 1 the weights are widths. Kept in order, the first item sits at 0;
  // sorted, the 9 goes first and item 0 starts at x = 9.
  EXPECT_EQ(SquarifiedTreemap::squarify<int>(ascending, {0, 0, 10, 1})[0].rect.x, 0);
  EXPECT_NEAR(SquarifiedTreemap::layout<int>(ascending, {0, 0, 10, 1})[0].rect.x, 9, 1e-12);
}

TEST(SquarifiedTreemap, PositiveRectanglesTileTheWholeOnRandomWeights) {
  for (unsigned seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<int> count(2, 300);
    std::lognormal_distribution<double> size(8, 3);
    std::uniform_int_distribution<int> odd(0, 9);
    std::vector<double> weights(static_cast<std::size_t>(count(random)));
    for (double& weight : weights) {
      const int roll = odd(random);
      // About one weight in ten is zero and one in ten negative, so empty tiles mix with positive
      // ones.
      weight = roll == 0 ? 0.0 : (roll == 1 ? -size(random) : size(random));
    }
    const LayoutRect whole{3, -2, 1 + static_cast<double>(odd(random)) * 50, 1 + static_cast<double>(odd(random)) * 30};
    const auto items = numbered(weights);
    const auto rects = SquarifiedTreemap::layout<int>(items, whole);
    // The comparison is exact, so the layout must round the same way as the reference, not merely
    // come close.
    EXPECT_EQ(rects, referenceLayout(weights, whole));
    const double edgeTolerance = 1e-9 * (whole.width + whole.height);

    ASSERT_EQ(rects.size(), weights.size());
    double covered = 0;
    std::vector<LayoutRect> positive;
    for (std::size_t index = 0; index < rects.size(); ++index) {
      ASSERT_EQ(rects[index].id, static_cast<int>(index));
      const LayoutRect& r = rects[index].rect;
      EXPECT_GE(r.x, whole.x - edgeTolerance);
      EXPECT_GE(r.y, whole.y - edgeTolerance);
      // Rows are placed by running sums, so the last may end a rounding error past the edge.
      EXPECT_LE(r.x + r.width, whole.x + whole.width + edgeTolerance);
      EXPECT_LE(r.y + r.height, whole.y + whole.height + edgeTolerance);
      if (weights[index] > 0) {
        covered += r.width * r.height;
        positive.push_back(r);
      } else {
        EXPECT_EQ(r.width * r.height, 0);
      }
    }
    const double area = whole.width * whole.height;
    EXPECT_NEAR(covered, area, 1e-9 * area);
    for (std::size_t a = 0; a < positive.size(); ++a) {
      for (std::size_t b = a + 1; b < positive.size(); ++b) {
        const double overlapX = std::min(positive[a].x + positive[a].width, positive[b].x + positive[b].width) -
                                std::max(positive[a].x, positive[b].x);
        const double overlapY = std::min(positive[a].y + positive[a].height, positive[b].y + positive[b].height) -
                                std::max(positive[a].y, positive[b].y);
        // Neighbors share an edge, which gives an overlap near 0 on one axis; a real overlap needs
        // both.
        EXPECT_FALSE(overlapX > 1e-9 && overlapY > 1e-9) << a << " overlaps " << b;
      }
    }
  }
}

TEST(SquarifiedTreemap, WeightsWhoseSumOverflowsKeepTheirProportions) {
  // huge + huge is infinity, and area / infinity would shrink both tiles to nothing. Each must
  // still get half of the 8 area units, as a 2 by 2 tile.
  const double huge = std::numeric_limits<double>::max();
  const auto rects = SquarifiedTreemap::layout<int>(numbered({huge, huge}), {0, 0, 4, 2});
  EXPECT_EQ(rects[0].rect, (LayoutRect{0, 0, 2, 2}));
  EXPECT_EQ(rects[1].rect, (LayoutRect{2, 0, 2, 2}));
}

}  // namespace
}  // namespace quorrel
