#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/paths/ProductDirectory.h"

namespace quorrel {

// Where the app and the tool meet: one private per-user folder holding the descriptor and the
// lock. Never a shared folder such as /tmp, where another user could plant or read the secret.
namespace QuorrelCLIEndpoint {

inline constexpr std::string_view descriptorFileName = "cli-v1.json";
inline constexpr std::string_view lockFileName = "cli-v1.lock";

// $XDG_RUNTIME_DIR/quorrel when that variable is an absolute path; else "quorrel" in the user's
// own runtime folder when there is one (a process started by cron, sudo -u or ssh without the
// variable still meets the desktop's app); else the product's support folder
// ($XDG_DATA_HOME/Quorrel); nothing when none can be named. Creates nothing.
std::optional<std::string> serviceDirectory(const std::optional<std::string>& runtimeDirectory,
                                            const XdgEnvironment& environment,
                                            const std::optional<std::string>& userRuntimeDirectory = std::nullopt);
// The same for this process's environment and user.
std::optional<std::string> serviceDirectory();

// The runtime folder the session manager makes for `user`, "/run/user/<uid>" (in `base`), when it
// is a folder (not a link) that the user owns; nothing otherwise.
std::optional<std::string> userRuntimeDirectory(uid_t user, std::string_view base = "/run/user");

std::string descriptorPath(std::string_view directory);
// "cli-v1.lock" in the folder that holds `descriptorPath`.
std::string lockPath(std::string_view descriptorPath);

}  // namespace QuorrelCLIEndpoint
}  // namespace quorrel
