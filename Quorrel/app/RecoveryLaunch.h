#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorrel {

// Whether a launch asks for Recovery Mode (a separate, read-only settings session): the
// argument "--recovery-mode" anywhere, or QUORREL_RECOVERY_MODE set to "1" or "true" (any
// letter case). `environmentValue` is that variable's value, nothing when unset.
bool isRecoveryLaunchRequested(std::span<const std::string> arguments, std::optional<std::string_view> environmentValue);

// The same for this process.
bool isRecoveryLaunchRequested(int argc, const char* const* argv);

}  // namespace quorrel
