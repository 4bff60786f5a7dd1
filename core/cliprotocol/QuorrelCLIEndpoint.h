#pragma once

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

// $XDG_RUNTIME_DIR/quorrel when that variable is an absolute path, else the product's support
// folder ($XDG_DATA_HOME/Quorrel); nothing when neither can be named. Creates nothing.
std::optional<std::string> serviceDirectory(const std::optional<std::string>& runtimeDirectory,
                                            const XdgEnvironment& environment);
// The same for this process's environment.
std::optional<std::string> serviceDirectory();

std::string descriptorPath(std::string_view directory);
// "cli-v1.lock" in the folder that holds `descriptorPath`.
std::string lockPath(std::string_view descriptorPath);

}  // namespace QuorrelCLIEndpoint
}  // namespace quorrel
