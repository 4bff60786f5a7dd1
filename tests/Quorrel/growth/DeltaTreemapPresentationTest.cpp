/*
 * Checks the text that the growth treemap shows, from single byte counts and state cards up to
 * whole tile captions. The tests walk tables that pair an input with its expected text or card, so
 * a change in wording, symbol, flag or rounding shows up as a mismatch. The byte-count forms
 * tested first return in the captions further down: a rounded size with the exact count in
 * brackets, and a bare exact count. One fixture sets the locale and time zone, on which digit
 * grouping and the date text depend.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/growth/DeltaTreemapStatePresentation.h"
#include "Quorrel/growth/DeltaTreemapTilePresentation.h"
#include "Quorrel/growth/ExactByteCount.h"
#include "tests/platform/text/ScopedUserLocale.h"

namespace quorrel {
namespace {

using CardAction = DeltaTreemapStatePresentation::Action;
using ChangeDirection = DeltaTreemapSignedBytes::Direction;

// The Ready card and the captions print this moment in the fixture's locale and zone, so it has to
// change together with the text constant that follows.
const Timestamp kCaptionBaselineDate = Timestamp(std::chrono::seconds(1'765'823'400));  // 2025-12-15 18:30 UTC
// The character before PM is U+202F, a narrow no-break space. An expected string typed with an
// ordinary space would look almost the same and still not match.
constexpr std::string_view kCaptionDateText = "Dec 15, 2025, 6:30\u202FPM";

class DeltaTreemapPresentationTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so this is in place before the body runs
  // and its lifetime ends with that test. Without it, the comma in "1,000 KB", the decimal point
  // and the 12-hour date would depend on the machine's settings.
  const testing::ScopedUserLocale english_{"en_US", u"UTC"};
};

TEST_F(DeltaTreemapPresentationTest, ExactByteCountChoosesTheUnitBeforeDividing) {
  struct Case {
    std::uint64_t magnitude;
    std::string_view sign;
    std::string expected;
  };
  // Units go up in steps of 1000 and are picked from the unrounded count. 999,999 is below a
  // million, so it stays in KB, and 999.999 then rounds to "1,000 KB" instead of becoming "1 MB".
  // Below 1000 nothing is rounded, so the bracketed exact count is left out.
  const std::vector<Case> cases{
      {0, "", "0 bytes"},
      {1, "", "1 byte"},
      {999, "", "999 bytes"},
      {999, "+", "+999 bytes"},
      {1000, "", "1 KB (1000 bytes exact)"},
      {999'999, "", "1,000 KB (999999 bytes exact)"},
      {1'000'000, "", "1 MB (1000000 bytes exact)"},
      {1'234'567, "+", "+1.2 MB (+1234567 bytes exact)"},
      {4096, "\u2212", "\u22124.1 KB (\u22124096 bytes exact)"},
      {1'500'000'000'000, "", "1.5 TB (1500000000000 bytes exact)"},
      {std::numeric_limits<std::uint64_t>::max(), "", "18.4 EB (18446744073709551615 bytes exact)"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(formatByteCountExact(test.magnitude, test.sign), test.expected) << test.magnitude;
  }
  // This form takes a signed value and writes U+2212 as the minus sign, not the ASCII hyphen.
  EXPECT_EQ(formatExactBytes(-4096), "\u22124096 bytes");
  EXPECT_EQ(formatExactBytes(1234567), "1234567 bytes") << "no grouping";
  // The smallest int64 has no positive counterpart in its own type: 9223372036854775808 is one
  // more than the int64 maximum. Negating it as a signed value would overflow, so the digits must
  // come from an unsigned magnitude or similar.
  EXPECT_EQ(formatExactBytes(std::numeric_limits<std::int64_t>::min()), "\u22129223372036854775808 bytes");
}

TEST_F(DeltaTreemapPresentationTest, StateCardOfEveryState) {
  using State = DeltaTreemapState;
  struct Case {
    State state;
    DeltaTreemapStatePresentation expected;
  };
  // The card initializers are positional: symbol, title, message, a flag that is set for Idle and
  // LoadingBaseline, an optional action with its label, and a flag that is set for Ready alone.
  // Action and label are both present or both absent. The Failed text passes through as the
  // message, and the limit 250000 is printed with grouping as 250,000.
  const std::vector<Case> cases{
      {State{State::Ready{"rev-1", kCaptionBaselineDate}},
       {"checkmark.circle.fill", "Compared with " + std::string(kCaptionDateText),
        "Tile area is current allocated size; color, symbols, and labels describe change.", false, std::nullopt,
        std::nullopt, true}},
      {State{State::OverVisibleLimit{250'000}},
       {"rectangle.3.group.bubble.left", "Too many visible tiles for Growth coloring",
        "Zoom into a folder to stay within the 250,000-tile responsiveness limit.", false, std::nullopt, std::nullopt,
        false}},
      {State{State::Failed{"Growth coloring couldn\u2019t be completed."}},
       {"exclamationmark.triangle.fill", "Growth comparison unavailable", "Growth coloring couldn\u2019t be completed.",
        false, CardAction::retry, "Retry", false}},
      {State{State::Idle{}},
       {"clock", "Preparing Growth comparison", "Quorrel is preparing the visible Treemap tiles.", true, std::nullopt,
        std::nullopt, false}},
      {State{State::WaitingForScan{}},
       {"arrow.triangle.2.circlepath", "Growth comparison will start after the scan",
        "The current disk sizes must be complete before they can be compared safely.", false, std::nullopt,
        std::nullopt, false}},
      {State{State::LoadingBaseline{}},
       {"externaldrive.badge.timemachine", "Loading the starting scan",
        "The current Treemap remains available while the saved comparison loads.", true, std::nullopt, std::nullopt,
        false}},
      {State{State::NoBaseline{}},
       {"clock.badge.questionmark", "Choose a starting scan",
        "Use this scan as the starting scan, then scan the same location again to compare changes.", false,
        CardAction::setBaseline, "Use This Scan", false}},
  };
  for (const Case& test : cases) {
    // Titles differ between all the cases, so the streamed title is enough to identify a failing
    // state.
    EXPECT_EQ(DeltaTreemapStatePresentation::of(test.state), test.expected) << test.expected.title;
  }
}

TEST_F(DeltaTreemapPresentationTest, CaptionNamesTheStatusOfEveryChange) {
  struct Case {
    DeltaTreemapChange change;
    std::string status;
    std::string symbolName;
  };
  const std::vector<Case> cases{
      {DeltaTreemapChange::known(GrowthNode::Status::added), "Added since starting scan", "plus.circle.fill"},
      {DeltaTreemapChange::known(GrowthNode::Status::removed), "Removed since starting scan", "minus.circle.fill"},
      {DeltaTreemapChange::known(GrowthNode::Status::grown), "Larger since starting scan", "arrow.up.circle.fill"},
      {DeltaTreemapChange::known(GrowthNode::Status::shrunk), "Smaller since starting scan", "arrow.down.circle.fill"},
      {DeltaTreemapChange::known(GrowthNode::Status::unchanged), "Unchanged since starting scan", "equal.circle.fill"},
      {DeltaTreemapChange::unknown(), "Comparison unavailable", "questionmark.circle"},
  };
  for (const Case& test : cases) {
    // Both sizes stay at 5 and the amount stays at its default while the change varies. Status and
    // symbol must therefore follow the change itself: equal sizes do not turn "Added" into
    // "Unchanged".
    const DeltaTreemapCurrentFact fact{"/r/a", NodeKind::file, 5, 5, DeltaTreemapSignedBytes{}, test.change};
    const DeltaTreemapTilePresentation caption = DeltaTreemapTilePresentation::of("a", fact, kCaptionBaselineDate);
    EXPECT_EQ(caption.status, test.status);
    EXPECT_EQ(caption.symbolName, test.symbolName);
    EXPECT_EQ(caption.current, "5 bytes") << "sizes show whatever the change";
  }
}

TEST_F(DeltaTreemapPresentationTest, CaptionShowsSizesAndSpeaksExactCounts) {
  struct Case {
    const char* label;
    DeltaTreemapCurrentFact fact;
    DeltaTreemapTilePresentation expected;
  };
  // The + in the table joins a string literal to this value, which needs a std::string and not a
  // string_view.
  const std::string date(kCaptionDateText);
  const std::vector<Case> cases{
      {"shrunk",
       {"/r/Videos", NodeKind::directory, 1'234'567, 1'238'663,
        DeltaTreemapSignedBytes{ChangeDirection::decrease, 4096},
        DeltaTreemapChange::known(GrowthNode::Status::shrunk)},
       {"Videos", "Smaller since starting scan", "arrow.down.circle.fill", "1.2 MB (1234567 bytes exact)",
        "1.2 MB (1238663 bytes exact)", "\u22124.1 KB (\u22124096 bytes exact)",
        "Videos, Smaller since starting scan, Current allocated size 1234567 bytes, Starting scan allocated size "
        "1238663 bytes, Exact change \u22124096 bytes, Starting scan from " +
            date}},
      {"unchanged",
       {"/r/a", NodeKind::file, 0, 0, DeltaTreemapSignedBytes{ChangeDirection::unchanged, 0},
        DeltaTreemapChange::known(GrowthNode::Status::unchanged)},
       {"a", "Unchanged since starting scan", "equal.circle.fill", "0 bytes", "0 bytes", "0 bytes",
        "a, Unchanged since starting scan, Current allocated size 0 bytes, Starting scan allocated size 0 bytes, "
        "Exact change 0 bytes, Starting scan from " +
            date}},
      {"unknown without sizes",
       {"/r/b", NodeKind::file, -1, std::nullopt, std::nullopt, DeltaTreemapChange::unknown()},
       {"b", "Comparison unavailable", "questionmark.circle", "\u22121 byte", "Unavailable", "Unavailable",
        "b, Comparison unavailable, Current allocated size \u22121 bytes, Starting scan allocated size unavailable, "
        "Exact change unavailable, Starting scan from " +
            date}},
      {"added",
       {"/r/new", NodeKind::file, 1, 0, DeltaTreemapSignedBytes{ChangeDirection::increase, 1},
        DeltaTreemapChange::known(GrowthNode::Status::added)},
       {"new", "Added since starting scan", "plus.circle.fill", "1 byte", "0 bytes", "+1 byte",
        "new, Added since starting scan, Current allocated size 1 bytes, Starting scan allocated size 0 bytes, "
        "Exact change +1 bytes, Starting scan from " +
            date}},
  };
  for (const Case& test : cases) {
    // The expected title doubles as the input name, so this checks that the name comes through
    // unchanged, not that it is derived from the path.
    EXPECT_EQ(DeltaTreemapTilePresentation::of(test.expected.title, test.fact, kCaptionBaselineDate), test.expected)
        << test.label;
  }
}

}  // namespace
}  // namespace quorrel
