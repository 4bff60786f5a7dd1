/*
 * Lays out trees of weighted nodes as rings of arcs, then looks up which arc lies under a point.
 * The layout gives slices in pre-order with angles and radii but no center, so a hit test is
 * handed the center as well. Two lookups must agree: a linear scan over the slices, and an index
 * that groups them by angular sector.
 */
#include "Quorrel/layout/SunburstLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace quorrel {
namespace {

using SunNode = SunburstNode<int>;
using SunSlice = SunburstSlice<int>;
constexpr double kPi = std::numbers::pi;

SunNode sunburstLeaf(int id, double weight) { return SunNode{id, weight, {}}; }

// Root 0 with children 1 (weight 3, itself holding 11 and 12) and 2 (weight 1, a leaf).
SunNode sunburstTwoLevelTree() {
  // Children 11 and 12 weigh 2 together, less than their parent's 3. They still fill its whole
  // arc, since shares are taken among siblings.
  return SunNode{0, 4, {SunNode{1, 3, {sunburstLeaf(11, 1), sunburstLeaf(12, 1)}}, sunburstLeaf(2, 1)}};
}

// Angle 0 points along positive x. With y growing downward, as the case labels below imply, angles
// run clockwise on screen.
LayoutPoint pointAt(LayoutPoint center, double angle, double radius) {
  return {center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)};
}

TEST(SunburstLayoutTest, LeafRootIsOneFullDisc) {
  const auto slices = SunburstLayout::layout(sunburstLeaf(7, 1), {5, 5, 300, 200});
  ASSERT_EQ(slices.size(), 1u);
  EXPECT_EQ(slices[0], (SunSlice{7, 0, 2 * kPi, 0, 0, 100}));
}

TEST(SunburstLayoutTest, PlacesRingsAndArcsInPreOrder) {
  const auto slices = SunburstLayout::layout(sunburstTwoLevelTree(), {0, 0, 300, 200});
  ASSERT_EQ(slices.size(), 5u);
  // Three levels share a radius of 100, so each ring is about 33.3 thick. Node 1 gets 3 of 4 parts
  // of the circle, 1.5 pi, and its two children half of that each.
  const double t = 200 * 0.5 / 3;
  EXPECT_EQ(slices[0].id, 0);
  EXPECT_EQ(slices[1], (SunSlice{1, 0, 1.5 * kPi, 1, t, 2 * t}));
  EXPECT_EQ(slices[2], (SunSlice{11, 0, 0.75 * kPi, 2, 2 * t, 3 * t}));
  EXPECT_EQ(slices[3], (SunSlice{12, 0.75 * kPi, 1.5 * kPi, 2, 2 * t, 3 * t}));
  EXPECT_EQ(slices[4].id, 2);
  EXPECT_EQ(slices[4].startAngle, 1.5 * kPi);
  EXPECT_EQ(slices[4].endAngle, 2 * kPi);  // exactly: the last child absorbs rounding
  EXPECT_NEAR(slices[4].outerRadius, 200.0 / 3, 1e-12);
}

TEST(SunburstLayoutTest, WeightlessChildrenShareEquallyAndBadWeightsGetNoArc) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::vector<double> weights;
    std::vector<double> widths;
  };
  // If no sibling has a positive weight, all get equal arcs. As soon as one has, siblings with
  // negative or NaN weights get an arc of width 0 but keep their slice.
  const std::vector<Case> cases{
      {{0, 0, 0}, {2 * kPi / 3, 2 * kPi / 3, 2 * kPi / 3}},
      {{-1, -2}, {kPi, kPi}},
      {{-5, 1}, {0, 2 * kPi}},
      {{1, nan, 1}, {kPi, 0, kPi}},
  };
  for (const Case& testCase : cases) {
    SunNode root{0, 1, {}};
    for (std::size_t index = 0; index < testCase.weights.size(); ++index) {
      root.children.push_back(sunburstLeaf(static_cast<int>(index + 1), testCase.weights[index]));
    }
    const auto slices = SunburstLayout::layout(root, {0, 0, 100, 100});
    ASSERT_EQ(slices.size(), testCase.weights.size() + 1);
    for (std::size_t index = 0; index < testCase.widths.size(); ++index) {
      EXPECT_NEAR(slices[index + 1].endAngle - slices[index + 1].startAngle, testCase.widths[index], 1e-12)
          << "child " << index;
    }
  }
}

TEST(SunburstLayoutTest, HitTestsFindTheSliceUnderAPoint) {
  const auto slices = SunburstLayout::layout(sunburstTwoLevelTree(), {0, 0, 300, 300});
  const SunburstLayout::HitTestIndex<SunSlice> index(slices);
  const LayoutPoint center{150, 150};
  const double t = 50;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    LayoutPoint point;
    std::optional<int> expected;
  };
  // A shared edge belongs to the slice that starts there: 0.75 pi falls to 12, not 11, and radius
  // 2t to ring 2, not ring 1. Leaf 2 has no children, so ring 2 is empty beyond it.
  const std::vector<Case> cases{
      {"centre", center, 0},
      {"inner disc", pointAt(center, 1, 0.5 * t), 0},
      {"ring 1, first child (below-right on screen)", pointAt(center, 0.25 * kPi, 1.5 * t), 1},
      {"ring 1, second child (above-right)", pointAt(center, 1.75 * kPi, 1.5 * t), 2},
      {"ring 2 beyond the leaf 2", pointAt(center, 1.75 * kPi, 2.5 * t), std::nullopt},
      {"beyond the outer circle", pointAt(center, 0.25 * kPi, 3.01 * t), std::nullopt},
      {"on the edge between siblings", pointAt(center, 0.75 * kPi, 2.5 * t), 12},
      {"on the ring 1/2 boundary", LayoutPoint{center.x + 2 * t, center.y + 0.0}, 11},
      {"not a number", LayoutPoint{nan, 150}, std::nullopt},
      {"infinite", LayoutPoint{150, inf}, std::nullopt},
  };
  for (const Case& testCase : cases) {
    const SunSlice* linear = SunburstLayout::hitTest(std::span<const SunSlice>(slices), testCase.point, center);
    const SunSlice* indexed = index.hitTest(testCase.point, center);
    EXPECT_EQ(linear ? std::optional(linear->id) : std::nullopt, testCase.expected) << testCase.what;
    EXPECT_EQ(indexed ? std::optional(indexed->id) : std::nullopt, testCase.expected) << testCase.what;
  }
  EXPECT_EQ(index.hitTest({pointAt(center, 0.75 * kPi, 2.5 * t)}, {nan, 0}), nullptr);
}

TEST(SunburstLayoutTest, IndexListsASliceInEverySectorItsArcTouches) {
  // Buckets hold positions in this list, not ids. A sector spans pi / 4, about 0.785, so the arc
  // from 0.5 to 1.0 reaches sectors 0 and 1.
  const SunburstLayout::HitTestIndex<SunSlice> index({SunSlice{1, 0.5, 1.0, 1, 1, 2}, SunSlice{2, 0, 2 * kPi, 0, 0, 1},
                                                   SunSlice{3, 0, kPi / 4, 1, 1, 2}, SunSlice{4, 2, 1, 1, 1, 2}});
  EXPECT_EQ(index.bucket(0), (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(index.bucket(1), (std::vector<std::size_t>{0, 1, 2}));  // 2 ends on the boundary
  for (std::size_t bucket = 2; bucket < 8; ++bucket) {
    EXPECT_EQ(index.bucket(bucket), (std::vector<std::size_t>{1})) << bucket;  // the backward slice 4 nowhere
  }
}

TEST(SunburstLayoutTest, IndexedAndLinearHitTestsAgree) {
  std::mt19937 random(26);
  std::uniform_real_distribution<double> weight(-0.2, 1);
  // The lambda calls itself through the std::function it is stored in. Nodes down to depth 3 get 0
  // to 4 children, so the tree has at most five levels, and next hands out ids in pre-order.
  std::function<SunNode(int&, int)> grow = [&](int& next, int depth) {
    SunNode node{next++, weight(random), {}};
    const int childCount = depth < 4 ? static_cast<int>(random() % 5) : 0;
    for (int child = 0; child < childCount; ++child) {
      node.children.push_back(grow(next, depth + 1));
    }
    return node;
  };
  int next = 0;
  const auto slices = SunburstLayout::layout(grow(next, 0), {0, 0, 400, 400});
  const SunburstLayout::HitTestIndex<SunSlice> index(slices);
  // The circle has radius 200, so the range from -10 to 410 also probes points outside it.
  std::uniform_real_distribution<double> coordinate(-10, 410);
  const LayoutPoint center{200, 200};
  for (int probe = 0; probe < 5000; ++probe) {
    const LayoutPoint point{coordinate(random), coordinate(random)};
    // Pointers are compared, so both lookups must find the very same slice. The index's hit is
    // turned into its position and then into a pointer into slices, so the check holds even if the
    // index keeps its own storage.
    EXPECT_EQ(SunburstLayout::hitTest(std::span<const SunSlice>(slices), point, center), [&]() -> const SunSlice* {
      const SunSlice* found = index.hitTest(point, center);
      return found ? &slices[static_cast<std::size_t>(found - index.slices().data())] : nullptr;
    }());
  }
}

}  // namespace
}  // namespace quorrel
