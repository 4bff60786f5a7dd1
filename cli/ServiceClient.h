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

// How often and how long the tool tries again when the app's service turned a connection away.
struct RetryPolicy {
  int attempts = 5;
  // The pause before the second attempt; each later pause doubles it. A random part of up to as
  // much again spreads out clients that were turned away together.
  std::chrono::milliseconds firstPause{25};
};

// One exchange with the running app: reads the descriptor in `serviceDirectory` (nothing: no
// folder could be named), connects to "::1" at its port, sends `request` with a fresh nonce and
// its proof under the descriptor's secret as one line, and decodes the first line of the reply.
// The reply must prove the nonce under the same secret: one that does not came from a process
// other than the app that wrote the descriptor, and is refused. Any request but "health" is sent
// only after a "health" exchange on its own connection has proven the app, so that a process
// without the secret never reads it. Waits at most `replyTimeout` for
// the reply once the request is sent. A refused connection (no listener, for instance while the
// app restarts its listener) and one closed or reset without a reply (the service is busy) are
// tried again under `retry`, reading the descriptor afresh each time; then the first is
// "unavailable" and the second a busy service.
std::expected<QuorrelCLIResponse, CLIError> send(const QuorrelCLIRequest& request,
                                                 const std::optional<std::string>& serviceDirectory,
                                                 std::chrono::milliseconds replyTimeout, RetryPolicy retry = {});

// The same, for this user's endpoint folder and the command's reply time-out.
std::expected<QuorrelCLIResponse, CLIError> send(const QuorrelCLIRequest& request);

}  // namespace quorrel::ServiceClient
