/*
 * Checks the small decisions made from arguments and environment at launch: which UI test scenario
 * is meant, whether a test harness is running the app, and whether recovery was asked for. The
 * functions that decide take their inputs as parameters, so the cases need no changes to the real
 * environment. The reader of the UI test configuration takes none and is expected to find nothing.
 */
#include <gtest/gtest.h>

#include "Quorrel/app/RecoveryLaunch.h"
#include "Quorrel/app/TestHarness.h"
#include "Quorrel/app/UITestLaunchConfiguration.h"

namespace quorrel {
namespace {

using Scenario = UITestLaunchConfiguration::Scenario;

TEST(UITestLaunchConfiguration, ScenariosConvertByTheirExactRawValues) {
  EXPECT_EQ(fromRawValue<Scenario>("analytics-inspector"), Scenario::analyticsInspector);
  EXPECT_EQ(rawValue(Scenario::analyticsInspector), "analytics-inspector");
  EXPECT_EQ(rawValue(Scenario::initialSetup), "initial-setup");
  // A space for the hyphen, or a capital letter as in the next line, is enough to make the
  // conversion yield nothing.
  EXPECT_EQ(fromRawValue<Scenario>("analytics inspector"), std::nullopt);
  EXPECT_EQ(fromRawValue<Scenario>("Viewer"), std::nullopt);
  EXPECT_EQ(allCases<Scenario>().size(), 11u);
}

TEST(UITestLaunchConfiguration, EqualityComparesEveryFieldIncludingAbsentSizes) {
  const UITestLaunchConfiguration plain{Scenario::viewer, "/support", "/root", std::nullopt};
  UITestLaunchConfiguration sized = plain;
  // The two differ in this one field, so the inequality below rests on an absent size not being
  // equal to a present one.
  sized.viewerWindowSize = UITestLaunchConfiguration::WindowSize{800, 600};
  EXPECT_EQ(plain, plain);
  EXPECT_NE(plain, sized);
  EXPECT_EQ(sized, (UITestLaunchConfiguration{Scenario::viewer, "/support", "/root", {{800, 600}}}));
}

TEST(UITestLaunchConfiguration, TheShippedReaderNeverYieldsOne) {
  EXPECT_EQ(UITestLaunchConfiguration::current(), std::nullopt);
  EXPECT_FALSE(UITestLaunchConfiguration::isPresentInEnvironment());
}

TEST(TestHarness, TheHarnessVariableCountsOnlyWithoutAUITestConfiguration) {
  // The first argument says whether a UI test configuration is present, the second whether the
  // harness variable is set; the first overrules the second.
  EXPECT_TRUE(runsUnderTestHarness(false, true));
  EXPECT_FALSE(runsUnderTestHarness(false, false));
  EXPECT_FALSE(runsUnderTestHarness(true, true));
}

TEST(RecoveryLaunch, IsAskedByTheArgumentOrTheEnvironmentSwitch) {
  struct Case {
    std::vector<std::string> arguments;
    std::optional<std::string_view> environment;
    bool requested;
  };
  // The argument must match as a whole, so "--recovery-mode=1" does not count. The variable is on
  // for "1" and "TRUE", while "yes" and an empty value leave it off, just like an unset one.
  const Case cases[] = {
      {{"QuorrelApp"}, std::nullopt, false},
      {{"QuorrelApp", "--recovery-mode"}, std::nullopt, true},
      {{"QuorrelApp", "--menu-bar-only", "--recovery-mode"}, std::nullopt, true},
      {{"QuorrelApp", "--recovery-mode=1"}, std::nullopt, false},
      {{"QuorrelApp"}, "1", true},
      {{"QuorrelApp"}, "TRUE", true},
      {{"QuorrelApp"}, "0", false},
      {{"QuorrelApp"}, "yes", false},
      {{"QuorrelApp"}, "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isRecoveryLaunchRequested(c.arguments, c.environment), c.requested)
        << c.arguments.back() << " " << c.environment.value_or("(unset)");
  }
}

}  // namespace
}  // namespace quorrel
