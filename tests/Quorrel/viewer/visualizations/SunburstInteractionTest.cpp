/*
 * Tests mouse and keyboard input on a sunburst, and the spoken description of it. A frame carries
 * the slices, a hit-test index, the centre, the outer radius, the folder shown and the selection;
 * the interaction turns a point or key into a path and reports it through a callback. Clicks go to
 * onTap, double clicks and Return to onZoom, and arrow keys to revealWithoutHistory. Focus, hover
 * position and menu target persist in the interaction between calls. The description is built
 * separately from a plain set of inputs.
 */
#include "Quorrel/viewer/visualizations/SunburstInteraction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "Quorrel/viewer/visualizations/SunburstAccessibilityText.h"

namespace quorrel {
namespace {

using Slice = SunburstLaidOutSlice;
constexpr double kPi = std::numbers::pi;

// Around (100, 100): /r as the disc of radius 10; /r/a over the first half turn (clockwise from
// the right, so below the centre) and /r/b over the second, on the ring from 10 to 20; /r/a/x
// on the ring beyond /r/a.
struct SunburstInteractionTest : ::testing::Test {
  std::vector<Slice> slices{{"/r", 0, 2 * kPi, 0, 0, 10},
                            {"/r/a", 0, kPi, 1, 10, 20},
                            {"/r/b", kPi, 2 * kPi, 1, 10, 20},
                            {"/r/a/x", 0, kPi, 2, 20, 30}};
  // The index is built from slices, so it has to be declared after them. Frames then point into
  // this index, which must outlive their use.
  SunburstInteraction::HitTestIndex index{slices};
  std::vector<std::string> taps, zooms, reveals;
  SunburstInteraction interaction{{.onTap = [this](const std::string& path) { taps.push_back(path); },
                                   .onZoom = [this](const std::string& path) { zooms.push_back(path); },
                                   .revealWithoutHistory = [this](const std::string& path) { reveals.push_back(path); }}};

  SunburstInteraction::Frame frame(std::optional<std::string> selected = std::nullopt) const {
    return {index.slices(), &index, {100, 100}, 30, "/r", std::move(selected)};
  }
  // Screen y grows downwards, so a positive sine moves the point down: a quarter turn (pi / 2)
  // lies below the centre and three quarters above it.
  static LayoutPoint at(double angle, double radius) {
    return {100 + radius * std::cos(angle), 100 + radius * std::sin(angle)};
  }
};

TEST_F(SunburstInteractionTest, ClicksHitTheLaterSliceOnABorderAndTheFolderAtTheCentre) {
  // At half a turn the point is (85, 100), exactly on the end of /r/a and the start of /r/b. Both
  // include it, and the later slice wins.
  interaction.click(frame(), at(kPi, 15));  // the border of /r/a and /r/b
  interaction.click(frame(), {100, 100});
  interaction.click(frame(), at(kPi / 2, 25));  // below the centre: /r/a/x
  interaction.click(frame(), at(kPi / 2, 35));  // beyond the disc
  // A NaN coordinate compares false with everything, so a test written only as "radius greater
  // than limit" would let it through. It must hit nothing.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  interaction.click(frame(), {nan, 100});
  EXPECT_EQ(taps, (std::vector<std::string>{"/r/b", "/r", "/r/a/x"}));
  // The clicks leave the picture focused for the keyboard, so arrow keys can follow.
  EXPECT_TRUE(interaction.keyboardFocused);
  interaction.doubleClick(frame(), at(3 * kPi / 2, 15));
  EXPECT_EQ(zooms, std::vector<std::string>{"/r/b"});
}

TEST_F(SunburstInteractionTest, ASecondaryClickSelectsWithinTheDiscOnlyAndNeverTheSelectionAgain) {
  // Radius 31 is just past the frame's 30, so the click neither selects nor leaves a hover
  // position.
  interaction.secondaryClick(frame(), at(kPi / 2, 31));
  EXPECT_TRUE(taps.empty());
  EXPECT_FALSE(interaction.hoverLocation);
  // /r/b is already the selection, so reporting it again would be a needless change.
  interaction.secondaryClick(frame("/r/b"), at(3 * kPi / 2, 15));
  EXPECT_TRUE(taps.empty());
  interaction.secondaryClick(frame("/r/b"), at(kPi / 2, 15));
  EXPECT_EQ(taps, std::vector<std::string>{"/r/a"});
  EXPECT_EQ(interaction.menuTarget(frame()), "/r/a");
  // Without a picture only the exact centre takes it, for the folder shown.
  SunburstInteraction::Frame empty{{}, nullptr, {50, 50}, 0, "/r", "/r/a"};
  // With a radius of 0 the point one unit away is outside and is ignored. The exact centre is at
  // distance 0, still within, and reports the folder shown since /r/a was the selection.
  interaction.secondaryClick(empty, {51, 50});
  interaction.secondaryClick(empty, {50, 50});
  EXPECT_EQ(taps, (std::vector<std::string>{"/r/a", "/r"}));
  EXPECT_EQ(interaction.menuTarget(empty), "/r");
}

TEST_F(SunburstInteractionTest, KeysStartFromTheDeepestDrawnSliceAndPassOnWhenThereIsNoStep) {
  using enum SunburstKeyboardNavigator::Command;
  // An undrawn item under /r/a/x: Up goes to /r/a, Right from /r/a/x finds no sibling.
  EXPECT_TRUE(interaction.arrowKey(frame("/r/a/x/undrawn"), parent));
  EXPECT_FALSE(interaction.arrowKey(frame("/r/a/x/undrawn"), nextSibling));
  // Nothing selected: any arrow selects the first slice; Left from the first sibling is unused.
  EXPECT_TRUE(interaction.arrowKey(frame(), nextSibling));
  EXPECT_FALSE(interaction.arrowKey(frame("/r/a"), previousSibling));
  EXPECT_EQ(reveals, (std::vector<std::string>{"/r/a", "/r"}));
  // Return opens the drawn slice that stands for the selection, not the undrawn item.
  EXPECT_TRUE(interaction.returnKey(frame("/r/a/x/undrawn")));
  EXPECT_FALSE(interaction.returnKey(frame()));
  // There is a selection here but no slices to find it in, so the key is passed on just as with no
  // selection.
  EXPECT_FALSE(interaction.returnKey({{}, nullptr, {0, 0}, 0, "/r", "/r/a"}));
  EXPECT_EQ(zooms, std::vector<std::string>{"/r/a/x"});
}

TEST(SunburstAccessibilityText, NamesTheFolderTheKindAndTheSelectedSlice) {
  SunburstAccessibilityText::Inputs inputs;
  inputs.parentPath = "/r";
  inputs.mode = SemanticColorMode::hierarchyDepth;
  auto text = SunburstAccessibilityText::of(inputs);
  EXPECT_EQ(text.label, "Sunburst visualization for /r, colored by Hierarchy Depth");
  // Without a selected item the value falls back to this sentence, which still names what the
  // colours encode.
  EXPECT_EQ(text.value, "No visible slice selected. Colors encode Hierarchy Depth.");
  inputs.highlightedCategory = FileKindCategory::photo;
  inputs.selected = SunburstAccessibilityText::Item{"/r/film.mp4", "film.mp4", NodeKind::file, 0};
  SunburstLayoutEngine::SliceInfo info;
  info.hierarchyDepth = 1;
  struct Case {
    SemanticColorMode mode;
    const SunburstLayoutEngine::SliceInfo* info;
    bool modePart;
  } cases[] = {{SemanticColorMode::fileKind, &info, false},
               {SemanticColorMode::hierarchyDepth, nullptr, false},
               {SemanticColorMode::hierarchyDepth, &info, true}};
  for (const auto& c : cases) {
    inputs.mode = c.mode;
    // Only a pointer is stored, so info has to stay alive until the text is built.
    inputs.selectedInfo = c.info;
    text = SunburstAccessibilityText::of(inputs);
    EXPECT_TRUE(text.label.starts_with("Sunburst visualization for /r, highlighting Photo files, colored by "));
    EXPECT_TRUE(text.value.starts_with("film.mp4, Path /r/film.mp4, File, Allocated ")) << text.value;
    EXPECT_NE(text.value.find("File kind: Video"), std::string::npos);
    EXPECT_EQ(text.value.find("Hierarchy Depth: ") != std::string::npos, c.modePart) << text.value;
    // The .mp4 item counts as Video while the highlighted kind is Photo, so the mismatch is spoken
    // last, where dimming would otherwise be the only cue.
    EXPECT_TRUE(text.value.ends_with(", Does not match the Photo filter"));
    EXPECT_EQ(text.hint,
              "Use Left and Right for siblings, Up for the parent, and Down for a child. Return opens film.mp4, and "
              "Space previews it.");
  }
}

}  // namespace
}  // namespace quorrel
