/*
 * Checks the texts, mode choices and horizon slider that a treemap color legend derives from one
 * Inputs value. Each legend test fills Inputs through legendInputs, changes the fields under test
 * and builds a fresh Content from them. Dates hang on a fixed reference, so no result depends on
 * the clock. The slider steps return a new horizon date, which the stepping test feeds back into
 * the inputs for the next round.
 */
#include "Quorrel/layout/SemanticColorLegendContent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

namespace quorrel {
namespace {

using Content = SemanticColorLegendContent;
constexpr double kLegendDay = 86'400;

Timestamp legendReference() { return Timestamp(std::chrono::seconds(1'800'000'000)); }
// Takes fractional days, and a negative count gives a later date. The cast drops anything finer
// than one Timestamp tick, so a span read back can differ slightly.
Timestamp daysBefore(Timestamp date, double days) {
  return date - std::chrono::duration_cast<Timestamp::duration>(std::chrono::duration<double>(days * kLegendDay));
}
double spanDays(const Content& content, Timestamp horizon) {
  return std::chrono::duration<double>(content.inputs().ageHorizonReferenceDate - horizon).count() / kLegendDay;
}

Content::Inputs legendInputs(SemanticColorMode mode) {
  Content::Inputs inputs;
  inputs.mode = mode;
  inputs.availableModes = {kTreemapSemanticColorModes.begin(), kTreemapSemanticColorModes.end()};
  inputs.visualizationName = "Treemap";
  inputs.ageHorizonReferenceDate = legendReference();
  return inputs;
}

TEST(SemanticColorLegendContentTest, NamesTheModeAndChecksOnlyAnOfferedOne) {
  // This mode is not among the offered ones: the label still names it, but none of the five
  // choices is checked.
  const Content content(legendInputs(SemanticColorMode::recentWatchActivity));
  EXPECT_EQ(content.menuLabel(), "Color: Recent Watch Activity");
  EXPECT_EQ(content.modeChoices().size(), 5u);
  for (const auto& choice : content.modeChoices()) {
    EXPECT_FALSE(choice.checked) << choice.title;
  }
  EXPECT_EQ(content.menuAccessibilityLabel(), "Treemap color mode, Recent Watch Activity");
  EXPECT_EQ(content.hideLabel(), "Hide Treemap color legend");
  EXPECT_EQ(content.panelAccessibilityLabel(), "Treemap color legend");
  EXPECT_EQ(Content(legendInputs(SemanticColorMode::topFolder)).modeChoices()[1].checked, true);
}

TEST(SemanticColorLegendContentTest, HorizonSliderRangeAndPosition) {
  struct Case {
    const char* what;
    std::optional<double> earliestDaysBack;
    double horizonDaysBack;
    double upperDays;
    double spanDays;
  };
  // All spans are in days. The upper end stays at 7,300 for an earliest age of 1,000 but becomes
  // 10,950, twice the age, for 5,475. A horizon outside the range is pulled to the nearer end: 3
  // days in the future shows 180, and 9,000 days back shows 7,300.
  const std::vector<Case> cases{
      {"no earliest date", std::nullopt, 400, 7300, 400},
      {"earliest 1,000 days back", 1000, 400, 7300, 400},
      {"earliest 5,475 days back", 5475, 400, 10950, 400},
      {"earliest after the reference", -10, 400, 7300, 400},
      {"horizon in the future", std::nullopt, -3, 7300, 180},
      {"horizon beyond the range", std::nullopt, 9000, 7300, 7300},
  };
  for (const Case& testCase : cases) {
    Content::Inputs inputs = legendInputs(SemanticColorMode::modifiedAge);
    inputs.ageHorizonDate = daysBefore(legendReference(), testCase.horizonDaysBack);
    if (testCase.earliestDaysBack) {
      inputs.ageHorizonEarliestDate = daysBefore(legendReference(), *testCase.earliestDaysBack);
    }
    const auto control = Content(inputs).horizonControl();
    ASSERT_TRUE(control) << testCase.what;
    EXPECT_NEAR(control->minimumSpan / kLegendDay, 180, 1e-9) << testCase.what;
    EXPECT_NEAR(control->maximumSpan / kLegendDay, testCase.upperDays, 1e-6) << testCase.what;
    EXPECT_NEAR(control->span / kLegendDay, testCase.spanDays, 1e-6) << testCase.what;
  }
  EXPECT_FALSE(Content(legendInputs(SemanticColorMode::modifiedAge)).horizonControl());  // no horizon date
  Content::Inputs otherMode = legendInputs(SemanticColorMode::topFolder);
  // The horizon date is set here, so it is the mode alone that withholds the control.
  otherMode.ageHorizonDate = legendReference();
  EXPECT_FALSE(Content(otherMode).horizonControl());
}

TEST(SemanticColorLegendContentTest, AccessibilityStepsMoveATwentiethAndStopAtTheEnds) {
  Content::Inputs inputs = legendInputs(SemanticColorMode::modifiedAge);
  inputs.ageHorizonDate = daysBefore(legendReference(), 180);
  // (7,300 - 180) / 20 is 356 days, so the twentieth step lands on 7,300 and the last two of the
  // 22 must stay there. Both step calls still return a date at the ends of the range, and the
  // dereferences rely on that.
  const double step = (7300.0 - 180) / 20;
  for (int count = 1; count <= 22; ++count) {
    const Content content(inputs);
    const Timestamp next = *content.incrementedHorizon();
    EXPECT_NEAR(spanDays(content, next), std::min(180 + count * step, 7300.0), 1e-6) << count;
    inputs.ageHorizonDate = next;
  }
  for (int count = 1; count <= 22; ++count) {
    const Content content(inputs);
    inputs.ageHorizonDate = *content.decrementedHorizon();
  }
  EXPECT_NEAR(spanDays(Content(inputs), *inputs.ageHorizonDate), 180, 1e-6);
}

TEST(SemanticColorLegendContentTest, DateTexts) {
  EXPECT_EQ(Content::relativeDateText(daysBefore(legendReference(), 3), legendReference()), "3 days ago");
  EXPECT_EQ(Content::relativeDateText(daysBefore(legendReference(), 400), legendReference()), "1 year ago");
  EXPECT_EQ(Content::relativeDateText(legendReference() + std::chrono::hours(2), legendReference()), "in 2 hours");
  // Noon UTC: the same calendar day in every time zone within eleven hours of UTC.
  EXPECT_EQ(Content::mediumDateText(Timestamp(std::chrono::seconds(1'797'249'600))), "Dec 14, 2026");
}

}  // namespace
}  // namespace quorrel
