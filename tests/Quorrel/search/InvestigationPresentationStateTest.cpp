/*
 * Checks how a row's path, the filter mode and two path sets, matches and context, decide whether
 * the row is hidden, standard, emphasized or deemphasized. A small fixed tree supplies a match,
 * its ancestors and an unrelated file, and each mode is run against all three. Further tests cover
 * incomplete results, byte-wise path comparison, the opacity of each presentation and equality of
 * whole states.
 */
#include "Quorrel/search/InvestigationPresentationState.h"

#include <gtest/gtest.h>

#include <optional>

namespace quorrel {
namespace {

using Row = InvestigationPresentationState::RowPresentation;

// /root holds docs/, which holds the match report.txt; other.txt lies beside docs.
InvestigationPresentationState presentationOf(std::optional<InvestigationFilterMode> activeMode) {
  // The context set contains the match as well as its ancestors. When matches are excluded, the
  // matched row must be hidden while its folder stays, so membership in the matched set has to
  // take precedence.
  return {activeMode.has_value(),
          activeMode.value_or(InvestigationFilterMode::includeMatches),
          std::make_shared<const InvestigationPathSet>(InvestigationPathSet{"/root/docs/report.txt"}),
          std::make_shared<const InvestigationPathSet>(
              InvestigationPathSet{"/root", "/root/docs", "/root/docs/report.txt"}),
          true,
          1};
}

TEST(InvestigationPresentationState, EachModePresentsMatchesContextAndTheRest) {
  struct Case {
    std::optional<InvestigationFilterMode> mode;  // nothing: no active search
    Row matched;
    Row context;
    Row neither;
  };
  for (const Case& c : {
           Case{std::nullopt, Row::standard, Row::standard, Row::standard},
           Case{InvestigationFilterMode::includeMatches, Row::standard, Row::standard, Row::hidden},
           Case{InvestigationFilterMode::excludeMatches, Row::hidden, Row::standard, Row::standard},
           Case{InvestigationFilterMode::highlightOnly, Row::emphasized, Row::emphasized, Row::deemphasized},
       }) {
    const InvestigationPresentationState state = presentationOf(c.mode);
    const char* name = c.mode ? rawValue(*c.mode).data() : "inactive";
    EXPECT_EQ(state.rowPresentation("/root/docs/report.txt"), c.matched) << name;
    EXPECT_EQ(state.rowPresentation("/root/docs"), c.context) << name;
    EXPECT_EQ(state.rowPresentation("/root/other.txt"), c.neither) << name;
    for (const char* path : {"/root/docs/report.txt", "/root/docs", "/root/other.txt"}) {
      // The member function and the free function must agree, so callers may use either.
      EXPECT_EQ(state.isVisible(path), isVisible(state.rowPresentation(path))) << name << " " << path;
    }
  }
}

TEST(InvestigationPresentationState, PathsCompareAsBytesAndPendingResultsHideEverythingIncluded) {
  // No path sets are given. While membership is incomplete, including matches hides even the root.
  InvestigationPresentationState pending{true, InvestigationFilterMode::includeMatches};
  pending.membershipComplete = false;
  EXPECT_EQ(pending.rowPresentation("/root"), Row::hidden);

  // The stored path uses the single composed character; the second query spells it as "e" plus a
  // combining accent. Unlike saved filter names, paths are not normalised.
  const InvestigationPresentationState composed{
      true, InvestigationFilterMode::includeMatches,
      std::make_shared<const InvestigationPathSet>(InvestigationPathSet{"/root/Caf\xC3\xA9"})};
  EXPECT_TRUE(composed.isVisible("/root/Caf\xC3\xA9"));
  EXPECT_FALSE(composed.isVisible("/root/Cafe\xCC\x81")) << "the other spelling is another item";
}

TEST(InvestigationPresentationState, RowsCarryVisibilityAndOpacityAndStatesCompareEveryField) {
  EXPECT_EQ(opacity(Row::hidden), 0.0);
  EXPECT_EQ(opacity(Row::standard), 1.0);
  EXPECT_EQ(opacity(Row::emphasized), 1.0);
  // Dimmed rows still count as visible; zero opacity goes with hidden.
  EXPECT_EQ(opacity(Row::deemphasized), 0.28);
  EXPECT_FALSE(isVisible(Row::hidden));
  EXPECT_TRUE(isVisible(Row::deemphasized));

  const InvestigationPresentationState state = presentationOf(InvestigationFilterMode::highlightOnly);
  InvestigationPresentationState sameContent = state;
  // A separate set with equal content, so comparing the pointers alone would report a difference.
  sameContent.matchedPaths = std::make_shared<const InvestigationPathSet>(*state.matchedPaths);
  EXPECT_EQ(sameContent, state) << "sets compare by content";
  InvestigationPresentationState nextRevision = state;
  nextRevision.revision = 2;
  EXPECT_NE(nextRevision, state);
  InvestigationPresentationState incomplete = state;
  incomplete.membershipComplete = false;
  EXPECT_NE(incomplete, state);
}

}  // namespace
}  // namespace quorrel
