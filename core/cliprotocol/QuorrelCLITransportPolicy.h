#pragma once

#include <cstdint>
#include <string_view>

namespace quorrel::QuorrelCLITransportPolicy {

// How many whole seconds the tool waits for the reply to `command` (exact, case-sensitive).
constexpr std::int64_t replyTimeoutSeconds(std::string_view command) noexcept {
  if (command == "query.execute") {
    return 30;
  }
  if (command == "viewer.diagnostics") {
    return 125;
  }
  if (command == "scan.abort") {
    return 10;
  }
  return 5;
}

}  // namespace quorrel::QuorrelCLITransportPolicy
