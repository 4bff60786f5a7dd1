/*
 * Checks the geometry of icicle charts, where each depth is a row and children split their
 * parent's width by weight. The first two tests drive the generic layout with small integer-keyed
 * trees. The last one goes through the engine, which builds the boxes from an index tree, names
 * them by path and cuts off below a depth limit.
 */
#include "Quorrel/layout/IcicleLayout.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "Quorrel/layout/IcicleLayoutEngine.h"
#include "tests/Quorrel/layout/TreemapTestTree.h"

namespace quorrel {
namespace {

using treemap_test::file;
using treemap_test::folder;
using IceNode = IcicleNode<int>;

// Lays out a root with one child per weight and returns the child widths. The root starts at x =
// 10, not 0, so a layout that ignored its parent's offset would miss the right edge checked below.
std::vector<double> icicleChildWidths(const std::vector<double>& weights, double width) {
  IceNode root{0, 1, {}};
  for (std::size_t index = 0; index < weights.size(); ++index) {
    root.children.push_back(IceNode{static_cast<int>(index + 1), weights[index], {}});
  }
  const auto boxes = IcicleLayout::layout(root, {10, 0, width, 100});
  std::vector<double> widths;
  // Starts at 1 because box 0 is the root itself.
  for (std::size_t index = 1; index < boxes.size(); ++index) {
    widths.push_back(boxes[index].rect.width);
  }
  EXPECT_EQ(boxes.back().rect.x + boxes.back().rect.width, 10 + width);  // ends on the parent's edge
  return widths;
}

TEST(IcicleLayoutTest, ChildrenShareTheirParentsWidthByClampedWeight) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The weights add up to 500, so 300 takes 300 / 500 * 400 = 240 and each 100 takes 80.
  EXPECT_EQ(icicleChildWidths({300, 100, 100, 0}, 400), (std::vector<double>{240, 80, 80, 0}));
  // With a total of zero there is no ratio to use, so the width is split evenly.
  EXPECT_EQ(icicleChildWidths({0, 0}, 400), (std::vector<double>{200, 200}));
  // Negative weights are clamped to zero first, which leads to the same even split and not to a
  // 1:3 ratio.
  EXPECT_EQ(icicleChildWidths({-1, -3}, 400), (std::vector<double>{200, 200}));
  // NaN counts as zero and must not spread into its sibling's share.
  EXPECT_EQ(icicleChildWidths({nan, 1}, 400), (std::vector<double>{0, 400}));
}

TEST(IcicleLayoutTest, RowsStackInPreOrderAndALeafRootFillsTheRectangle) {
  const IceNode root{0, 3, {IceNode{1, 2, {IceNode{11, 2, {}}}}, IceNode{2, 1, {}}}};
  // Depths 0 to 2 make three rows, so each is 90 / 3 = 30 high. Node 1 holds 2 of 3 parts of the
  // width, 200 of 300.
  const auto boxes = IcicleLayout::layout(root, {0, 30, 300, 90});
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0], (IcicleBox<int>{0, {0, 30, 300, 30}, 0}));
  EXPECT_EQ(boxes[1], (IcicleBox<int>{1, {0, 60, 200, 30}, 1}));
  EXPECT_EQ(boxes[2], (IcicleBox<int>{11, {0, 90, 200, 30}, 2}));
  EXPECT_EQ(boxes[3], (IcicleBox<int>{2, {200, 60, 100, 30}, 1}));  // nothing below it: transparent

  const auto lone = IcicleLayout::layout(IceNode{5, 1, {}}, {0, 0, 50, 40});
  ASSERT_EQ(lone.size(), 1u);
  EXPECT_EQ(lone[0], (IcicleBox<int>{5, {0, 0, 50, 40}, 0}));
}

TEST(IcicleLayoutEngineTest, BuildsPathsAndStopsAtTheDepthLimit) {
  const IndexNode deep =
      folder("/", {folder("Users", {folder("a", {folder("b", {folder("c", {folder("d", {folder("e", {file(
                                                                                         "f", 1)})})})})})}),
                   file("x", 0)});
  const auto [boxes, info] = IcicleLayoutEngine::layout(deep, "/", 6, {0, 0, 100, 70});
  EXPECT_EQ(boxes.size(), 8u);  // "/", six folders down to e, then x
  EXPECT_EQ(boxes[1].id, "/Users");
  EXPECT_EQ(boxes[2].id, "/Users/a");
  EXPECT_EQ(boxes[6].id, "/Users/a/b/c/d/e");
  EXPECT_EQ(boxes[6].depth, 6);
  // Seven rows, depths 0 to 6, share a height of 70. Counting the cut-off f as an eighth row would
  // give 8.75.
  EXPECT_EQ(boxes[6].rect.height, 10);
  EXPECT_FALSE(info.contains("/Users/a/b/c/d/e/f"));
  EXPECT_EQ(info.at("/Users/a"), (IcicleLayoutEngine::BoxInfo{NodeKind::directory, "a"}));

  // A limit of 0 keeps just the root, which then fills the whole rectangle.
  const auto [shallow, shallowInfo] = IcicleLayoutEngine::layout(deep, "/", 0, {0, 0, 100, 70});
  ASSERT_EQ(shallow.size(), 1u);
  EXPECT_EQ(shallow[0].rect, (LayoutRect{0, 0, 100, 70}));
  EXPECT_EQ(shallowInfo.size(), 1u);

  const auto [two, twoInfo] = IcicleLayoutEngine::layout(deep, "/", 2, {0, 0, 100, 60});
  EXPECT_EQ(two[1].rect.height, 20);  // three rows when the deepest branch stops at depth 2
}

}  // namespace
}  // namespace quorrel
