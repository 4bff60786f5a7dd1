#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorrel::AppProcesses {

// The identifiers of the running app's processes, ascending: the entries of `processRoot`
// (normally /proc) whose executable is named exactly "QuorrelApp", in whatever folder. An
// executable replaced by an upgrade still counts; processes we may not inspect are left out.
std::vector<std::int32_t> find(const std::string& processRoot = "/proc");

// The name of the executable process `identifier` runs (the last component of its path, without
// the kernel's mark of a replaced file); nothing when it is gone or may not be inspected.
std::optional<std::string> executableName(std::int32_t identifier, const std::string& processRoot = "/proc");

// What to tell the user when the app cannot be reached, given the app processes found
// (nothing when none was found).
std::string unavailableMessage(const std::optional<std::vector<std::int32_t>>& processes);

}  // namespace quorrel::AppProcesses
