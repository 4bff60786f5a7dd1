#pragma once

#include <chrono>
#include <expected>
#include <optional>
#include <string>

#include "cli/CLIError.h"
#include "core/cliprotocol/QuorrelCLIRequest.h"
#include "core/cliprotocol/QuorrelCLIResponse.h"

namespace quorrel::ServiceClient {

// The most bytes a reply may take, line feed and anything after it included.
inline constexpr std::size_t replyByteBound = 32 * 1024 * 1024;

// One exchange with the running app: reads the descriptor in `serviceDirectory` (nothing: no
// folder could be named), connects to "::1" at its port, sends `request` with the descriptor's
// authorisation as one line and decodes the first line of the reply. Waits at most
// `replyTimeout` for the reply once the request is sent. Never retries.
std::expected<QuorrelCLIResponse, CLIError> send(const QuorrelCLIRequest& request,
                                                 const std::optional<std::string>& serviceDirectory,
                                                 std::chrono::milliseconds replyTimeout);

// The same, for this user's endpoint folder and the command's reply time-out.
std::expected<QuorrelCLIResponse, CLIError> send(const QuorrelCLIRequest& request);

}  // namespace quorrel::ServiceClient
