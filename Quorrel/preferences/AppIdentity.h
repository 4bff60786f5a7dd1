#pragma once

#include <string_view>

namespace quorrel {

// The app's identifier: the name of its standard settings domain, the prefix of its
// notification names and the subsystem of its log lines.
inline constexpr std::string_view kBundleIdentifier = "ca.norrick.Quorrel";

}  // namespace quorrel
