/*
 * Checks the chain of decisions from how the process was started to what it first shows. Arguments
 * and environment variables give an origin and a trigger; together with recovery state, finished
 * setup and new guide topics these give the launch surface, and a stored mode gives the
 * presentation. The rules are ordered and the first match decides, so many table rows satisfy
 * several rules on purpose, and their expected value shows which one wins.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "Quorrel/app/ApplicationLaunchOrigin.h"
#include "Quorrel/app/LaunchPresentation.h"
#include "Quorrel/app/LaunchSurfaceDecision.h"

namespace quorrel {
namespace {

// One row of the origin table. A row describes an installed app without a terminal unless it says
// otherwise.
struct OriginCase {
  const char* name;
  std::vector<std::string> arguments;
  std::map<std::string, std::string, std::less<>> variables;
  bool hasBundle = true;
  bool terminal = false;
  ApplicationLaunchOrigin expected;
};

LaunchEnvironment environmentOf(const OriginCase& entry) {
  LaunchEnvironment environment;
  environment.arguments = entry.arguments;
  // The lambda owns a copy of the map, so the environment does not depend on the table row. An
  // unset name gives no value, whereas a variable set to an empty string gives that empty string;
  // the table has rows that need the two kept apart.
  environment.variable = [variables = entry.variables](std::string_view name) -> std::optional<std::string> {
    const auto found = variables.find(name);
    return found == variables.end() ? std::nullopt : std::optional<std::string>(found->second);
  };
  environment.hasBundle = entry.hasBundle;
  environment.bundleIdentifier = "ca.norrick.Quorrel";
  environment.standardInputOrOutputIsTerminal = entry.terminal;
  return environment;
}

TEST(ApplicationLaunchOrigin, FirstMatchingRuleDecides) {
  using enum ApplicationLaunchOrigin;
  // Shared by the rows where a rule has to beat a genuine launcher start: with this variable and
  // nothing else the origin is launchServices.
  const std::map<std::string, std::string, std::less<>> ourDesktopFile{
      {"GIO_LAUNCHED_DESKTOP_FILE", "/usr/share/applications/ca.norrick.Quorrel.desktop"}};
  // Rows that test the menu bar switch also set an activation token. If the switch counts, the
  // result is commandLine; if its value is ignored, as with "on", "0" or an empty string, the
  // token decides and gives launchServices. The QuorrelBeta row shows that a desktop file name
  // must match the whole identifier, not just begin with it.
  const std::vector<OriginCase> cases{
      {"launcher with our desktop file", {}, ourDesktopFile, true, false, launchServices},
      {"activation token", {}, {{"XDG_ACTIVATION_TOKEN", "t"}}, true, false, launchServices},
      {"startup notification id", {}, {{"DESKTOP_STARTUP_ID", "id"}}, true, false, launchServices},
      {"empty token is not a launcher", {}, {{"XDG_ACTIVATION_TOKEN", ""}}, true, false, commandLine},
      {"another app's desktop file", {}, {{"GIO_LAUNCHED_DESKTOP_FILE", "/x/org.other.App.desktop"}}, true, false,
       commandLine},
      {"desktop file name only continues ours", {},
       {{"GIO_LAUNCHED_DESKTOP_FILE", "/x/ca.norrick.QuorrelBeta.desktop"}}, true, false, commandLine},
      {"no launcher variables", {}, {}, true, false, commandLine},
      {"--menu-bar-only anywhere", {"/data", "--menu-bar-only"}, ourDesktopFile, true, false, commandLine},
      {"menu-bar-only TRUE", {}, {{"QUORREL_MENU_BAR_ONLY", "TRUE"}, {"XDG_ACTIVATION_TOKEN", "t"}}, true, false,
       commandLine},
      {"menu-bar-only Yes", {}, {{"QUORREL_MENU_BAR_ONLY", "Yes"}, {"XDG_ACTIVATION_TOKEN", "t"}}, true, false,
       commandLine},
      {"menu-bar-only 1", {}, {{"QUORREL_MENU_BAR_ONLY", "1"}, {"XDG_ACTIVATION_TOKEN", "t"}}, true, false, commandLine},
      {"menu-bar-only on is ignored", {}, {{"QUORREL_MENU_BAR_ONLY", "on"}, {"XDG_ACTIVATION_TOKEN", "t"}}, true, false,
       launchServices},
      {"menu-bar-only empty is ignored", {}, {{"QUORREL_MENU_BAR_ONLY", ""}, {"XDG_ACTIVATION_TOKEN", "t"}}, true,
       false, launchServices},
      {"menu-bar-only 0 is ignored", {}, {{"QUORREL_MENU_BAR_ONLY", "0"}, {"XDG_ACTIVATION_TOKEN", "t"}}, true, false,
       launchServices},
      {"not an installed tree", {}, ourDesktopFile, false, false, commandLine},
      {"a terminal wins over the launcher", {}, ourDesktopFile, true, true, commandLine},
  };
  for (const auto& entry : cases) {
    EXPECT_EQ(launchOriginOf(environmentOf(entry)), entry.expected) << entry.name;
  }
}

TEST(ApplicationLaunchOrigin, NoBundleIdentifierIsNeverTheLauncher) {
  // Answers any name with a token, so a false result can come only from the missing identifier; an
  // empty identifier counts as missing too.
  const auto variable = [](std::string_view) -> std::optional<std::string> { return "token"; };
  EXPECT_FALSE(isDesktopLauncherEnvironment(variable, std::nullopt));
  EXPECT_FALSE(isDesktopLauncherEnvironment(variable, std::string()));
}

// The toolkit removes the desktop's startup token from the environment as it connects to the
// display, which happens before the origin is decided.
TEST(ApplicationLaunchOrigin, KeepsTheDesktopTokenTheToolkitRemovesLater) {
  setenv("DESKTOP_STARTUP_ID", "launcher_TIME42", 1);
  // The order of these three lines is the test: the environment is captured while the variable is
  // set, then the variable is removed, and the captured copy must still answer with the old value.
  const LaunchEnvironment environment = LaunchEnvironment::current(0, nullptr);
  unsetenv("DESKTOP_STARTUP_ID");
  EXPECT_EQ(environment.variable("DESKTOP_STARTUP_ID"), "launcher_TIME42");
}

TEST(ApplicationLaunchOrigin, LoginItemArgumentMakesTheTriggerAutomaticAndNamesPrintAsCases) {
  // The argument alone makes the trigger automatic; an ordinary folder argument leaves it a user
  // launch.
  const std::vector<std::string> loginItem{"--login-item"};
  const std::vector<std::string> folder{"/data"};
  EXPECT_EQ(launchTriggerOf(loginItem), ApplicationLaunchTrigger::automatic);
  EXPECT_EQ(launchTriggerOf(folder), ApplicationLaunchTrigger::user);
  EXPECT_EQ(rawValue(ApplicationLaunchOrigin::launchServices), "launchServices");
  EXPECT_EQ(rawValue(ApplicationLaunchTrigger::automatic), "automatic");
}

TEST(LaunchSurfaceDecision, FirstMatchingRowWins) {
  using SurfaceKind = LaunchSurfaceDecision::Kind;
  using enum ApplicationLaunchOrigin;
  const std::vector<FeatureGuideTopic> newTopics{FeatureGuideTopic::cleanUpSafely, FeatureGuideTopic::customize};
  struct Case {
    const char* name;
    // The values stand for origin, trigger, recovery session, setup already finished, new guide
    // topics, and prompts suppressed, in that order.
    LaunchSurfaceInputs inputs;
    LaunchSurfaceDecision expected;
  };
  // Rows go from the strongest rule to the weakest. A command line or login start defers before
  // anything else is looked at, then recovery wins, then suppressed prompts, then the first run.
  // New topics matter only after those: the third and fourth rows carry topics and still get a
  // picker, while the last one gets the guide. The first row is used again by index after the
  // loop, so it must stay first and keep its recovery flag.
  const std::vector<Case> cases{
      {"command line defers even in Recovery", {commandLine, ApplicationLaunchTrigger::user, true, false, {}, false},
       {SurfaceKind::deferUntilFirstInteraction, {}}},
      {"login item defers", {launchServices, ApplicationLaunchTrigger::automatic, false, true, {}, false},
       {SurfaceKind::deferUntilFirstInteraction, {}}},
      {"Recovery shows the picker even on a first run", {launchServices, ApplicationLaunchTrigger::user, true, false,
       newTopics, false}, {SurfaceKind::recoveryScanLocationPicker, {}}},
      {"suppressed prompts show the picker on a first run", {launchServices, ApplicationLaunchTrigger::user, false,
       false, newTopics, true}, {SurfaceKind::scanLocationPicker, {}}},
      {"first run shows the initial setup", {launchServices, ApplicationLaunchTrigger::user, false, false, {}, false},
       {SurfaceKind::initialSetup, {}}},
      {"nothing new shows the picker", {launchServices, ApplicationLaunchTrigger::user, false, true, {}, false},
       {SurfaceKind::scanLocationPicker, {}}},
      {"new topics show the guide for them", {launchServices, ApplicationLaunchTrigger::user, false, true, newTopics,
       false}, {SurfaceKind::featureGuide, newTopics}},
  };
  for (const auto& entry : cases) {
    // The whole decision is compared, so a surface other than the guide must also come back with
    // an empty topic list.
    EXPECT_EQ(decideLaunchSurface(entry.inputs), entry.expected) << entry.name;
  }
  // The first interaction of a deferred launch no longer looks at how it was launched.
  EXPECT_EQ(decideDeferredLaunchSurface(cases[0].inputs).kind, SurfaceKind::recoveryScanLocationPicker);
}

TEST(LaunchPresentation, UnknownOrRecoveryModesStartAsTheRegularApp) {
  using enum PresentationMode;
  // The second argument marks a recovery session. With it set, the stored "menuBarOnly" is ignored
  // and the regular mode is used.
  EXPECT_EQ(presentationModeAtLaunch("menuBarOnly", false), menuBarOnly);
  EXPECT_EQ(presentationModeAtLaunch("dockOnly", false), dockOnly);
  EXPECT_EQ(presentationModeAtLaunch("menuBarOnly", true), dockAndMenuBar);
  // Stored names match by exact case; this one is treated like an unknown or absent name.
  EXPECT_EQ(presentationModeAtLaunch("MenuBarOnly", false), dockAndMenuBar);
  EXPECT_EQ(presentationModeAtLaunch(std::nullopt, false), dockAndMenuBar);
}

}  // namespace
}  // namespace quorrel
