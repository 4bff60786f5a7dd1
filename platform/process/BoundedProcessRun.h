#pragma once

#include <chrono>
#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/format/RawValueEnum.h"
#include "platform/process/DetachedProcess.h"

namespace quorrel {

// What a program that ran to its end left: its exit status (or the number of the signal that
// ended it) and everything it wrote to standard output and standard error, interleaved.
struct BoundedProcessOutput {
  int terminationStatus = 0;
  std::string output;

  friend bool operator==(const BoundedProcessOutput&, const BoundedProcessOutput&) = default;
};

enum class BoundedProcessErrorCode { timedOut, outputDrainTimedOut };

template <>
struct RawValueNames<BoundedProcessErrorCode> {
  static constexpr std::array<std::string_view, 2> names{"timed_out", "output_drain_timed_out"};
};

// A program that started but did not finish in time: it ran past its time-out (and was ended), or
// it ended while something it left behind kept its output open.
struct BoundedProcessError {
  BoundedProcessErrorCode code = BoundedProcessErrorCode::timedOut;
  std::string executablePath;

  std::string message() const;
  friend bool operator==(const BoundedProcessError&, const BoundedProcessError&) = default;
};

using BoundedProcessFailure = std::variant<ProcessLaunchError, BoundedProcessError>;

// Runs the program at the absolute `executablePath` (never looked up on PATH, never through a
// shell) with exactly `arguments`, standard input /dev/null, and collects its output. A non-zero
// exit is an ordinary result. Past `timeout` the program is sent SIGTERM, a second later SIGKILL;
// once it ended, its output gets one more second to close. So the call returns within timeout +
// 3 s, the child always reaped (at the latest by the descriptor reactor, should SIGKILL not end it
// within that second). Blocks the calling thread: never call it on a queue others wait on.
std::expected<BoundedProcessOutput, BoundedProcessFailure> runBoundedProcess(const std::string& executablePath,
                                                                             const std::vector<std::string>& arguments,
                                                                             std::chrono::milliseconds timeout);

// The sentence of either failure.
std::string boundedProcessFailureMessage(const BoundedProcessFailure& failure);

}  // namespace quorrel
