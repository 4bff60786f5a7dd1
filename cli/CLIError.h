#pragma once

#include <string>

namespace quorrel {

// Why one invocation of the tool failed before or during its exchange with the app. Each kind
// has its own exit status: usage 2, unavailable 3, transport 5.
struct CLIError {
  enum class Kind { usage, transport, unavailable };

  Kind kind;
  // A sentence for people; empty for `unavailable`, whose message depends on the running processes.
  std::string message;

  static CLIError usage(std::string message) { return {Kind::usage, std::move(message)}; }
  static CLIError transport(std::string message) { return {Kind::transport, std::move(message)}; }
  static CLIError unavailable() { return {Kind::unavailable, {}}; }

  friend bool operator==(const CLIError&, const CLIError&) = default;
};

}  // namespace quorrel
