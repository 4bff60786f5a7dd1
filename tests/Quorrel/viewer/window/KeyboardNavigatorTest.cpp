#include <gtest/gtest.h>

#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "Quorrel/layout/TreemapLayoutEngine.h"
#include "Quorrel/viewer/window/SunburstKeyboardNavigator.h"
#include "Quorrel/viewer/window/TreemapKeyboardNavigator.h"

namespace quorrel {
namespace {

using KeyDirection = TreemapKeyboardNavigator::Direction;
using Leaf = TreemapKeyboardNavigator::Leaf;
using Command = SunburstKeyboardNavigator::Command;
using Slice = SunburstKeyboardNavigator::Slice;

Leaf tile(std::string path, double x, double y, double width, double height) {
  Leaf leaf;
  leaf.path = std::move(path);
  leaf.rect = {x, y, width, height};
  return leaf;
}

std::string pathOf(const Leaf* leaf) { return leaf ? leaf->path : "-"; }
std::string pathOf(const Slice* slice) { return slice ? slice->id : "-"; }

// Four tiles in a square, the folder /r/c drawn as the lower two; the free-space strip on the
// right, a tile with no size and one that is not finite, which nothing may choose.
std::vector<Leaf> grid() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  return {tile("/r/a", 0, 0, 50, 50),
          tile("/r/b", 50, 0, 50, 50),
          tile("/r/c/x", 0, 50, 50, 50),
          tile("/r/c/y", 50, 50, 50, 50),
          tile(std::string(TreemapLayoutEngine::freeSpacePath), 100, 0, 20, 100),
          tile("/r/empty", 60, 60, 0, 10),
          tile("/r/nan", nan, 0, 10, 10)};
}

TEST(TreemapKeyboardNavigatorTest, MovesAsTheTableSays) {
  struct Case {
    std::optional<std::string> selected;
    KeyDirection direction;
    std::string expected;
  };
  const std::vector<Case> cases{
      {std::nullopt, KeyDirection::up, "/r/c/x"},     // bottom-most, then the smaller centre x
      {std::nullopt, KeyDirection::down, "/r/a"},     // top-most
      {std::nullopt, KeyDirection::left, "/r/b"},     // right-most (not the free-space strip), then smaller y
      {std::nullopt, KeyDirection::right, "/r/a"},    // left-most
      {"/r/a", KeyDirection::right, "/r/b"},
      {"/r/a", KeyDirection::down, "/r/c/x"},
      {"/r/a", KeyDirection::left, "-"},  // no wrap-around
      {"/r/a", KeyDirection::up, "-"},
      {"/r/c", KeyDirection::right, "/r/c/y"},         // a folder of several tiles moves from its top-left one
      {"/r/b/deep/file", KeyDirection::left, "/r/a"},  // a file inside a folder drawn as one tile
      {"/r/b/", KeyDirection::down, "/r/c/y"},         // a path ending in "/" is taken as it is
      {std::string(TreemapLayoutEngine::freeSpacePath), KeyDirection::down, "/r/a"},  // behaves as no selection
      {"/elsewhere", KeyDirection::left, "/r/b"},
  };
  const std::vector<Leaf> leaves = grid();
  for (const Case& c : cases) {
    EXPECT_EQ(pathOf(TreemapKeyboardNavigator::target(leaves, c.selected, c.direction)), c.expected)
        << c.selected.value_or("(none)") << " " << static_cast<int>(c.direction);
  }
  EXPECT_EQ(TreemapKeyboardNavigator::leafPath(leaves, "/r/c"), "/r/c/x");
  EXPECT_EQ(TreemapKeyboardNavigator::leafPath(leaves, std::nullopt), std::nullopt);
  EXPECT_EQ(TreemapKeyboardNavigator::leafPath(leaves, "/"), "/r/a") << "the root holds every tile";
}

TEST(TreemapKeyboardNavigatorTest, ATileInTheBeamBeatsACloserOneAndTiesEndOnThePath) {
  const std::vector<Leaf> beam{tile("/cur", 0, 0, 50, 50), tile("/near-but-below", 60, 60, 10, 10),
                               tile("/far-in-beam", 200, 10, 10, 10)};
  EXPECT_EQ(pathOf(TreemapKeyboardNavigator::target(beam, "/cur", KeyDirection::right)), "/far-in-beam");

  const std::vector<Leaf> mirrored{tile("/cur", 0, 40, 10, 20), tile("/z", 20, 0, 10, 20), tile("/y", 20, 80, 10, 20)};
  EXPECT_EQ(pathOf(TreemapKeyboardNavigator::target(mirrored, "/cur", KeyDirection::right)), "/y");

  const auto touching = TreemapKeyboardNavigator::score("/t", {50, 50, 10, 10}, {0, 0, 50, 50}, KeyDirection::right);
  EXPECT_TRUE(touching.outsideBeam) << "tiles that only touch across the direction are outside";
  EXPECT_EQ(touching.perpendicularGap, 0);
}

TEST(TreemapKeyboardNavigatorTest, AnEmptyListGivesNothing) {
  for (const KeyDirection direction : {KeyDirection::left, KeyDirection::right, KeyDirection::up, KeyDirection::down}) {
    EXPECT_EQ(TreemapKeyboardNavigator::target({}, "/r/a", direction), nullptr);
    EXPECT_EQ(TreemapKeyboardNavigator::target({}, std::nullopt, direction), nullptr);
    EXPECT_EQ(TreemapKeyboardNavigator::entryLeaf({}, direction), nullptr);
  }
  EXPECT_EQ(TreemapKeyboardNavigator::leaf({}, "/r"), nullptr);
}

Slice ring(std::string id, std::int64_t depth, double start, double end) {
  return {std::move(id), start, end, depth, static_cast<double>(depth) * 10, static_cast<double>(depth + 1) * 10};
}

// The root, two halves, the first half split in two, the second holding one child over its
// whole span; a slice with no span is never used.
std::vector<Slice> rings() {
  constexpr double pi = std::numbers::pi;
  return {ring("/r", 0, 0, 2 * pi),           ring("/r/a", 1, 0, pi),
          ring("/r/b", 1, pi, 2 * pi),        ring("/r/a/y", 2, pi / 2, pi),
          ring("/r/a/x", 2, -5e-7, pi / 2),  // starts a hair before its parent: still inside
          ring("/r/b/only", 2, pi, 2 * pi),   ring("/r/a/flat", 2, 1, 1)};
}

TEST(SunburstKeyboardNavigatorTest, MovesAsTheTableSays) {
  struct Case {
    std::optional<std::string> selected;
    Command command;
    std::string expected;
  };
  const std::vector<Case> cases{
      {std::nullopt, Command::parent, "/r"},
      {std::nullopt, Command::nextSibling, "/r"},
      {"/r", Command::parent, "-"},
      {"/r", Command::nextSibling, "-"},
      {"/r", Command::previousSibling, "-"},
      {"/r", Command::firstChild, "/r/a"},
      {"/r/a", Command::nextSibling, "/r/b"},
      {"/r/a", Command::previousSibling, "-"},
      {"/r/a", Command::firstChild, "/r/a/x"},
      {"/r/a", Command::parent, "/r"},
      {"/r/b", Command::nextSibling, "-"},
      {"/r/a/y", Command::previousSibling, "/r/a/x"},
      {"/r/a/y", Command::nextSibling, "-"},  // /r/b's child lies outside /r/a
      {"/r/a/x", Command::nextSibling, "/r/a/y"},
      {"/r/b/only", Command::nextSibling, "-"},
      {"/r/b/only", Command::parent, "/r/b"},
      {"/r/a/x/deep/file", Command::parent, "/r/a"},  // resolves to the deepest ring holding it
      {"/r/zzz", Command::firstChild, "/r"},          // the centre only by its own path
  };
  const std::vector<Slice> slices = rings();
  for (const Case& c : cases) {
    EXPECT_EQ(pathOf(SunburstKeyboardNavigator::target(slices, c.selected, c.command)), c.expected)
        << c.selected.value_or("(none)") << " " << static_cast<int>(c.command);
  }
  EXPECT_EQ(SunburstKeyboardNavigator::sliceID(slices, "/r/b/only/x"), "/r/b/only");
  EXPECT_EQ(SunburstKeyboardNavigator::sliceID(slices, std::nullopt), std::nullopt);
}

TEST(SunburstKeyboardNavigatorTest, SiblingsTiedInAngleEndOnTheirIds) {
  constexpr double pi = std::numbers::pi;
  const std::vector<Slice> slices{ring("/r", 0, 0, 2 * pi), ring("/r/m", 1, 0, 1), ring("/r/n", 1, 0, 1),
                                  ring("/r/o", 1, 0, 1)};
  EXPECT_EQ(pathOf(SunburstKeyboardNavigator::target(slices, "/r/n", Command::previousSibling)), "/r/m");
  EXPECT_EQ(pathOf(SunburstKeyboardNavigator::target(slices, "/r/n", Command::nextSibling)), "/r/o");
  EXPECT_EQ(pathOf(SunburstKeyboardNavigator::target(slices, "/r/o", Command::previousSibling)), "/r/n");
}

TEST(SunburstKeyboardNavigatorTest, AnEmptyListGivesNothing) {
  for (const Command command : {Command::previousSibling, Command::nextSibling, Command::parent, Command::firstChild}) {
    EXPECT_EQ(SunburstKeyboardNavigator::target({}, "/r", command), nullptr);
    EXPECT_EQ(SunburstKeyboardNavigator::target({}, std::nullopt, command), nullptr);
  }
  EXPECT_EQ(SunburstKeyboardNavigator::firstSlice({}), nullptr);
}

}  // namespace
}  // namespace quorrel
