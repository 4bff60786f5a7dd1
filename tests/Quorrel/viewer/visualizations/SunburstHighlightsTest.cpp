/*
 * Checks which sunburst slices are lit and what the status badge says about them. Selection starts
 * from paths and lights the slice of each one, or of its nearest drawn ancestor. Emphasis goes the
 * other way, walking the slices in layout order and keeping those the search mode picks, up to a
 * limit. Whether that limit cut anything off is passed on to the badge, which then calls the
 * emphasis partial.
 */
#include "Quorrel/viewer/visualizations/SunburstHighlights.h"

#include <gtest/gtest.h>

#include "Quorrel/viewer/visualizations/SunburstStatusBadge.h"

namespace quorrel {
namespace {

using Slice = SunburstLaidOutSlice;

// /r as the disc; /r/a (a folder over half the circle) with /r/a/x and /r/a/y, and /r/f a file;
// /r/a/x holds /r/a/x/deep, drawn on ring 3.
std::vector<Slice> sunburstHighlightSlices() {
  // Fields are path, start angle, end angle, ring, inner radius and outer radius. The angles need
  // only be consistent with each other, so a full turn is simply 6 here. Tests refer to slices by
  // index, so new ones belong at the end.
  return {
      {"/r", 0, 6, 0, 0, 10},       {"/r/a", 0, 3, 1, 10, 20},          {"/r/a/x", 0, 2, 2, 20, 30},
      {"/r/a/x/deep", 0, 1, 3, 30, 40}, {"/r/a/y", 2, 3, 2, 20, 30}, {"/r/f", 3, 6, 1, 10, 20},
  };
}

// The helper turns the search on, which a default-made state is not; without that, emphasis
// returns nothing whatever the sets hold.
InvestigationPresentationState sunburstSearch(InvestigationFilterMode mode, InvestigationPathSet matched,
                                              InvestigationPathSet context) {
  InvestigationPresentationState search;
  search.isActive = true;
  search.mode = mode;
  search.matchedPaths = std::make_shared<const InvestigationPathSet>(std::move(matched));
  search.contextPaths = std::make_shared<const InvestigationPathSet>(std::move(context));
  return search;
}

std::vector<std::string> sunburstIDs(const std::vector<Slice>& slices) {
  std::vector<std::string> ids;
  for (const Slice& slice : slices) {
    ids.push_back(slice.id);
  }
  return ids;
}

TEST(SunburstHighlights, TheSelectionLightsEachDrawnSliceOnceReachingDeepestRingsOnlyForItself) {
  const auto slices = sunburstHighlightSlices();
  // A visible folder: its own slice, widened to the deepest ring drawn below it.
  auto highlights = SunburstHighlights::selection(slices, {"/r/a"});
  ASSERT_EQ(highlights.size(), 1u);
  EXPECT_EQ(highlights[0].selectedSlice, slices[1]);
  // The outer radius comes from /r/a/x/deep on ring 3, two rings below /r/a. The inner radius
  // stays at 10, so the widened wedge covers the whole drawn branch.
  EXPECT_EQ(highlights[0].extendedSlice.outerRadius, 40);
  EXPECT_EQ(highlights[0].extendedSlice.innerRadius, 10);
  // Two undrawn files inside /r/a/y give one highlight of it, not widened.
  highlights = SunburstHighlights::selection(slices, {"/r/a/y/1.txt", "/r/a/y/2.txt"});
  ASSERT_EQ(highlights.size(), 1u);
  EXPECT_EQ(highlights[0].selectedSlice, slices[4]);
  EXPECT_EQ(highlights[0].extendedSlice, slices[4]);
  // Outside the drawn tree nothing lights; a drawn file is its own wedge.
  EXPECT_TRUE(SunburstHighlights::selection(slices, {"/elsewhere/b"}).empty());
  // /r/a/x/deep/z is not drawn and climbs to its parent slice. The results come back with deep
  // before /r/f, as in the layout, although the paths were given the other way round.
  highlights = SunburstHighlights::selection(slices, {"/r/f", "/r/a/x/deep/z"});
  ASSERT_EQ(highlights.size(), 2u);
  EXPECT_EQ(highlights[0].selectedSlice.id, "/r/a/x/deep");
  EXPECT_EQ(highlights[1].extendedSlice, slices[5]);
}

TEST(SunburstHighlights, EmphasisFollowsTheFilterModeInLayoutOrder) {
  const auto slices = sunburstHighlightSlices();
  const InvestigationPathSet matched{"/r/a/x/deep"};
  const InvestigationPathSet context{"/r", "/r/a", "/r/a/x", "/r/a/x/deep"};
  using enum InvestigationFilterMode;
  // Highlighting uses the context set, which holds the ancestors of the match, so the whole chain
  // from the disc outwards lights up. /r/a/y and /r/f are in neither set and stay unlit.
  EXPECT_EQ(sunburstIDs(SunburstHighlights::emphasis(slices, sunburstSearch(highlightOnly, matched, context), 5000).slices),
            (std::vector<std::string>{"/r", "/r/a", "/r/a/x", "/r/a/x/deep"}));
  // Excluding matches lights every other slice, folders that hold a match too.
  EXPECT_EQ(sunburstIDs(SunburstHighlights::emphasis(slices, sunburstSearch(excludeMatches, matched, context), 5000).slices),
            (std::vector<std::string>{"/r", "/r/a", "/r/a/x", "/r/a/y", "/r/f"}));
  // An active search that matches nothing gives an empty result that is still complete, so the
  // badge must not take emptiness for truncation.
  const auto none = SunburstHighlights::emphasis(slices, sunburstSearch(includeMatches, {}, {}), 5000);
  EXPECT_TRUE(none.slices.empty());
  EXPECT_FALSE(none.truncated);
  EXPECT_TRUE(SunburstHighlights::emphasis(slices, InvestigationPresentationState{}, 5000).slices.empty());
}

TEST(SunburstHighlights, MoreEmphasisedSlicesThanTheLimitKeepTheFirstAndSayPartial) {
  std::vector<Slice> slices;
  InvestigationPathSet matched;
  // One slice more than the limit is the smallest input that truncates. The ids count from 0, so
  // the 5000 kept end at /r/4999 and /r/5000 is dropped.
  for (int index = 0; index < 5001; ++index) {
    slices.push_back({"/r/" + std::to_string(index), 0, 1, 1, 1, 2});
    matched.insert(slices.back().id);
  }
  // The context set is empty, so these slices are emphasised through the matched set alone.
  const auto search = sunburstSearch(InvestigationFilterMode::includeMatches, matched, {});
  const auto emphasis = SunburstHighlights::emphasis(slices, search, SunburstHighlights::kEmphasisLimit);
  EXPECT_EQ(emphasis.slices.size(), 5000u);
  EXPECT_EQ(emphasis.slices.back().id, "/r/4999");
  EXPECT_TRUE(emphasis.truncated);
  // The search did not report complete membership either, but the truncation flag is what puts the
  // sunburst wording into the label.
  const auto badge = SunburstStatusBadge::of(std::nullopt, search, emphasis.truncated, false);
  ASSERT_TRUE(badge);
  EXPECT_TRUE(badge->partial);
  EXPECT_EQ(badge->accessibilityLabel,
            "Active visualization filters. Sunburst emphasis is partial; refine the filter for complete membership.");
}

TEST(SunburstStatusBadge, SaysWhatIsHighlightedAndWhetherTheEmphasisIsComplete) {
  using enum InvestigationFilterMode;
  // With no kind, no active search and no loading there is nothing to say, so no badge is returned
  // at all.
  EXPECT_FALSE(SunburstStatusBadge::of(std::nullopt, {}, false, false));
  // A kind alone: no filter row, and without a filter result the long label.
  auto badge = SunburstStatusBadge::of(FileKindCategory::video, {}, false, false);
  EXPECT_EQ(badge->categoryText, "Highlighting Video");
  EXPECT_FALSE(badge->filterText);
  EXPECT_TRUE(badge->partial);
  struct Case {
    InvestigationFilterMode mode;
    bool complete;
    std::string text;
  } cases[] = {{highlightOnly, true, "Highlighting matches"}, {includeMatches, true, "Filter applied"},
               {excludeMatches, false, "Filter applied"}};
  // Truncation is held at false, so partial here follows membershipComplete alone, and the short
  // label appears only for complete results. The loading flag is passed through without affecting
  // either.
  for (const auto& c : cases) {
    auto search = sunburstSearch(c.mode, {}, {});
    search.membershipComplete = c.complete;
    badge = SunburstStatusBadge::of(std::nullopt, search, false, true);
    EXPECT_EQ(badge->filterText, c.text);
    EXPECT_TRUE(badge->loading);
    EXPECT_EQ(badge->partial, !c.complete);
    EXPECT_EQ(badge->accessibilityLabel == "Active visualization filters", c.complete);
  }
}

}  // namespace
}  // namespace quorrel
