#pragma once

#include <sys/types.h>

#include <expected>
#include <functional>
#include <string>
#include <vector>

namespace quorrel {

// Why a program could not be started: the errno of the attempt.
struct ProcessLaunchError {
  int errorNumber = 0;
  std::string program;

  std::string message() const;
  friend bool operator==(const ProcessLaunchError&, const ProcessLaunchError&) = default;
};

// Starts `arguments[0]` (looked up on PATH) with exactly these arguments, never through a shell,
// and does not wait for it; the child is reaped when it ends. Standard input is /dev/null.
std::expected<void, ProcessLaunchError> launchDetachedProcess(const std::vector<std::string>& arguments);

// How a child ended: its exit status, or 128 + the signal that ended it.
using ChildEnded = std::function<void(int exitStatus)>;

// The same, calling `ended` (on a thread of its own, whenever the child ends) with how it ended.
std::expected<void, ProcessLaunchError> launchDetachedProcess(const std::vector<std::string>& arguments,
                                                              ChildEnded ended);

// Reaps `child`, a child of this process not yet waited for, whenever it ends, without holding a
// thread while it runs (the descriptor reactor waits on its process descriptor); then `ended`.
void reapChildWhenItEnds(pid_t child, ChildEnded ended = nullptr);

}  // namespace quorrel
