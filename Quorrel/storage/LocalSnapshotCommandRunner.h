#pragma once

#include <chrono>
#include <expected>
#include <string>
#include <vector>

#include "platform/process/BoundedProcessRun.h"

namespace quorrel {

using LocalSnapshotCommandResult = std::expected<BoundedProcessOutput, BoundedProcessFailure>;

// Runs one snapshot tool command: its exit status and merged output, or why it did not run to its
// end. Callers treat every failure alike. Blocks for up to the time-out plus three seconds, so it
// runs on worker threads only.
class LocalSnapshotCommandRunning {
 public:
  virtual ~LocalSnapshotCommandRunning() = default;
  virtual LocalSnapshotCommandResult run(const std::string& executablePath, const std::vector<std::string>& arguments,
                                         std::chrono::milliseconds timeout) const = 0;
};

// The product's runner: each command a child process (runBoundedProcess).
class ProcessLocalSnapshotCommandRunner final : public LocalSnapshotCommandRunning {
 public:
  LocalSnapshotCommandResult run(const std::string& executablePath, const std::vector<std::string>& arguments,
                                 std::chrono::milliseconds timeout) const override {
    return runBoundedProcess(executablePath, arguments, timeout);
  }
};

}  // namespace quorrel
