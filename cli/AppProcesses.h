#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorrel::AppProcesses {

// Whose app could answer the tool: the user and the endpoint folder the tool reads.
struct EndpointOwner {
  uid_t user = 0;
  std::string serviceDirectory;
  // Where an app of this user started without XDG_RUNTIME_DIR meets the tool (/run/user/<uid>).
  std::optional<std::string> userRuntimeDirectory;

  // This process's user and endpoint folder; nothing when no folder can be named.
  static std::optional<EndpointOwner> current();
};

// The identifiers of the app processes that could own `owner`'s endpoint, ascending: the entries
// of `processRoot` (normally /proc) whose executable is named exactly "QuorrelApp", in whatever
// folder, that run as `owner.user` and whose environment names the same endpoint folder. Another
// user's app, or one of this user's in another session or sandbox (another runtime folder), is
// left out; one whose environment cannot be read is counted. An executable replaced by an upgrade
// still counts; processes we may not inspect are left out.
std::vector<std::int32_t> find(const EndpointOwner& owner, const std::string& processRoot = "/proc");

// The name of the executable process `identifier` runs (the last component of its path, without
// the kernel's mark of a replaced file); nothing when it is gone or may not be inspected.
std::optional<std::string> executableName(std::int32_t identifier, const std::string& processRoot = "/proc");

// What to tell the user when the app cannot be reached, given the app processes found
// (nothing when none was found).
std::string unavailableMessage(const std::optional<std::vector<std::int32_t>>& processes);

}  // namespace quorrel::AppProcesses
