/*
 * Decides whether the desktop's launcher or something else started the process, and whether it was
 * an autostart. A snapshot of arguments, variables, bundle data and terminal state is taken first,
 * and the origin tests read only that snapshot. An explicit request for menu-bar-only operation
 * wins over everything else. Otherwise the launcher is the answer only when all remaining
 * conditions hold, so doubtful cases count as command line.
 */
#include "Quorrel/app/ApplicationLaunchOrigin.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>

#include "platform/bundle/BundleInfo.h"

namespace quorrel {
namespace {

bool containsArgument(std::span<const std::string> arguments, std::string_view wanted) {
  return std::ranges::find(arguments, wanted) != arguments.end();
}

// Takes a copy to lowercase in place, so "TRUE" and "Yes" match while "0", "" and " 1" do not.
bool isMenuBarOnlyValue(std::string value) {
  std::ranges::transform(value, value.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return value == "1" || value == "true" || value == "yes";
}

bool isSetAndNotEmpty(const std::optional<std::string>& value) { return value && !value->empty(); }

}  // namespace

LaunchEnvironment LaunchEnvironment::current(int argc, const char* const* argv) {
  LaunchEnvironment environment;
  for (int index = 1; index < argc; ++index) {
    environment.arguments.emplace_back(argv[index]);
  }
  // Read now: the toolkit takes the desktop's startup and activation tokens out of the
  // environment as it connects to the display, before the origin is decided.
  std::map<std::string, std::string, std::less<>> variables;
  for (const char* name : {"QUORREL_MENU_BAR_ONLY", "GIO_LAUNCHED_DESKTOP_FILE", "XDG_ACTIVATION_TOKEN",
                           "DESKTOP_STARTUP_ID"}) {
    // An unset variable stays out of the map and later reads as nothing, whereas one set to ""
    // reads as an empty string.
    if (const char* value = std::getenv(name)) {
      variables.emplace(name, value);
    }
  }
  // The function owns the map, so it stays valid after this returns. It knows only the names in
  // the list above: a test of another variable must add its name there, or it reads as unset.
  environment.variable = [variables = std::move(variables)](std::string_view name) -> std::optional<std::string> {
    const auto found = variables.find(name);
    return found != variables.end() ? std::optional(found->second) : std::nullopt;
  };
  const BundleInfo& bundle = BundleInfo::main();
  environment.hasBundle = !bundle.resourceDirectory().empty() &&
                          ::access((bundle.resourceDirectory() + "/Info.json").c_str(), F_OK) == 0;
  environment.bundleIdentifier = bundle.stringValue("CFBundleIdentifier");
  environment.standardInputOrOutputIsTerminal = ::isatty(STDIN_FILENO) == 1 || ::isatty(STDOUT_FILENO) == 1;
  return environment;
}

bool isDesktopLauncherEnvironment(const std::function<std::optional<std::string>(std::string_view)>& variable,
                                  const std::optional<std::string>& bundleIdentifier) {
  if (!bundleIdentifier || bundleIdentifier->empty()) {
    return false;
  }
  // The leading slash makes the whole file name count: for the identifier "a.b", "/x/a.b.desktop"
  // matches but "/x/my-a.b.desktop" does not.
  if (const auto desktopFile = variable("GIO_LAUNCHED_DESKTOP_FILE");
      desktopFile && desktopFile->ends_with("/" + *bundleIdentifier + ".desktop")) {
    return true;
  }
  return isSetAndNotEmpty(variable("XDG_ACTIVATION_TOKEN")) || isSetAndNotEmpty(variable("DESKTOP_STARTUP_ID"));
}

ApplicationLaunchOrigin launchOriginOf(const LaunchEnvironment& environment) {
  if (containsArgument(environment.arguments, kMenuBarOnlyArgument)) {
    return ApplicationLaunchOrigin::commandLine;
  }
  if (const auto value = environment.variable("QUORREL_MENU_BAR_ONLY"); value && isMenuBarOnlyValue(*value)) {
    return ApplicationLaunchOrigin::commandLine;
  }
  // One terminal on either standard input or output is enough to rule out the launcher, even with
  // a token inherited from the desktop session.
  if (!environment.hasBundle || environment.standardInputOrOutputIsTerminal ||
      !isDesktopLauncherEnvironment(environment.variable, environment.bundleIdentifier)) {
    return ApplicationLaunchOrigin::commandLine;
  }
  return ApplicationLaunchOrigin::launchServices;
}

ApplicationLaunchTrigger launchTriggerOf(std::span<const std::string> arguments) {
  return containsArgument(arguments, kLoginItemArgument) ? ApplicationLaunchTrigger::automatic
                                                         : ApplicationLaunchTrigger::user;
}

}  // namespace quorrel
