/*
 * Tests pointer handling on an icicle picture made of rectangles. Each call receives a frame with
 * the boxes, the folder shown and the current selection, finds the box under the point and reports
 * its path through a tap or zoom callback. The fixture records those callbacks in lists. The
 * interaction object also remembers where the last secondary click fell, which the menu target
 * depends on.
 */
#include "Quorrel/viewer/visualizations/IcicleInteraction.h"

#include <gtest/gtest.h>

namespace quorrel {
namespace {

using Box = IcicleLaidOutBox;

// /a over the top row; /a/b (a folder) and /a/f (a short leaf) below it; /a/b/c in the last row.
struct IcicleInteractionTest : ::testing::Test {
  // Each rectangle is x, y, width and height. The leaf /a/f has nothing beneath it, which leaves a
  // gap from x = 60 in the last row.
  std::vector<Box> boxes{{"/a", {0, 0, 100, 30}, 0},
                         {"/a/b", {0, 30, 60, 30}, 1},
                         {"/a/f", {60, 30, 40, 30}, 1},
                         {"/a/b/c", {0, 60, 60, 30}, 2}};
  std::vector<std::string> taps, zooms;
  IcicleInteraction interaction{{.onTap = [this](const std::string& path) { taps.push_back(path); },
                                 .onZoom = [this](const std::string& path) { zooms.push_back(path); }}};

  IcicleInteraction::Frame frame(std::optional<std::string> selected = std::nullopt) const {
    return {boxes, "/a", std::move(selected)};
  }
};

TEST_F(IcicleInteractionTest, ABoxHoldsItsMinimumEdgesNotItsMaximumOnes) {
  // Neighbouring boxes share edges, so the half-open rule gives a shared point one owner. (60, 30)
  // lies on the lower edge of /a and the right edge of /a/b, but on the minimum edges of /a/f,
  // which gets it.
  struct Case {
    LayoutPoint at;
    std::string hit;
  } cases[] = {{{0, 0}, "/a"},      {{60, 30}, "/a/f"},  {{59.99, 59.99}, "/a/b"}, {{0, 60}, "/a/b/c"},
               {{60, 60}, "none"},  // below the short leaf
               {{100, 10}, "none"}, {{30, 90}, "none"}};
  for (const auto& c : cases) {
    const Box* box = IcicleInteraction::hit(boxes, c.at);
    EXPECT_EQ(box != nullptr ? box->id : "none", c.hit) << c.at.x << "," << c.at.y;
  }
  // The double click reports a zoom and no tap; the click lands in the gap and reports nothing.
  interaction.doubleClick(frame(), {10, 70});
  interaction.click(frame(), {60, 60});
  EXPECT_EQ(zooms, std::vector<std::string>{"/a/b/c"});
  EXPECT_TRUE(taps.empty());
}

TEST_F(IcicleInteractionTest, TheSelectionLightsItsNearestShownBoxOnce) {
  const auto ids = [&](const std::set<std::string>& selected) {
    std::vector<std::string> found;
    // Only the first three boxes are passed, so /a/b/c counts as not drawn. Its highlight falls to
    // /a/b, and when /a/b is selected too the two merge into one entry.
    for (const Box* box : IcicleInteraction::selection(std::span<const Box>(boxes).first(3), selected)) {
      found.push_back(box->id);
    }
    return found;
  };
  EXPECT_EQ(ids({"/a/b", "/a/b/c"}), std::vector<std::string>{"/a/b"});
  EXPECT_EQ(ids({"/a/b/c/d/e/f/g/h"}), std::vector<std::string>{"/a/b"});
  EXPECT_TRUE(ids({"/z/sibling"}).empty());
}

TEST_F(IcicleInteractionTest, TheMenuIsForTheBoxUnderThePointerElseTheFolderShown) {
  EXPECT_EQ(interaction.menuTarget(frame()), "/a");
  // The box is already selected, so no tap is sent, but the click position is still kept for the
  // menu.
  interaction.secondaryClick(frame("/a/f"), {70, 40});
  EXPECT_TRUE(taps.empty());
  EXPECT_EQ(interaction.menuTarget(frame()), "/a/f");
  interaction.secondaryClick(frame("/a/f"), {70, 80});  // below the leaf: the folder shown
  EXPECT_EQ(taps, std::vector<std::string>{"/a"});
  // Without a picture a secondary click selects the folder shown.
  interaction.secondaryClick({{}, "/a", std::nullopt}, {5, 5});
  EXPECT_EQ(taps, (std::vector<std::string>{"/a", "/a"}));
}

}  // namespace
}  // namespace quorrel
