#pragma once

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// How the process was started: by the desktop's application launcher, or any other way (a
// terminal, a script, or asked to behave as if so). Steers whether the first window opens at
// launch or waits for the user's first interaction.
enum class ApplicationLaunchOrigin { launchServices, commandLine };

// Whether the user opened the app or the session started it as an autostart (login) item.
enum class ApplicationLaunchTrigger { user, automatic };

template <>
struct RawValueNames<ApplicationLaunchOrigin> {
  static constexpr std::array<std::string_view, 2> names{"launchServices", "commandLine"};
};

template <>
struct RawValueNames<ApplicationLaunchTrigger> {
  static constexpr std::array<std::string_view, 2> names{"user", "automatic"};
};

// The argument of the autostart entry, which makes the trigger automatic.
inline constexpr std::string_view kLoginItemArgument = "--login-item";
inline constexpr std::string_view kMenuBarOnlyArgument = "--menu-bar-only";

// What the origin test reads from the process.
struct LaunchEnvironment {
  std::vector<std::string> arguments;  // without the program name
  // The value of an environment variable; nothing when unset.
  std::function<std::optional<std::string>(std::string_view name)> variable;
  // Whether the program runs from an installed tree: share/quorrel/Info.json beside its bin/.
  bool hasBundle = false;
  std::optional<std::string> bundleIdentifier;
  bool standardInputOrOutputIsTerminal = false;

  // This process's.
  static LaunchEnvironment current(int argc, const char* const* argv);
};

ApplicationLaunchOrigin launchOriginOf(const LaunchEnvironment& environment);

// Whether the environment shows a start of this app by the desktop's launcher: the launched
// desktop file is ours, or the launcher handed an activation or startup-notification token.
bool isDesktopLauncherEnvironment(const std::function<std::optional<std::string>(std::string_view)>& variable,
                                  const std::optional<std::string>& bundleIdentifier);

ApplicationLaunchTrigger launchTriggerOf(std::span<const std::string> arguments);

}  // namespace quorrel
