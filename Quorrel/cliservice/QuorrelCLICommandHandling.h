#pragma once

#include <functional>
#include <stop_token>

#include "Quorrel/cliservice/QuorrelCLICommand.h"
#include "core/cliprotocol/QuorrelCLIRequest.h"
#include "core/cliprotocol/QuorrelCLIResponse.h"

namespace quorrel {

// Where a reply goes once it is ready. Callable from any thread, exactly once.
using QuorrelCLIReply = std::move_only_function<void(QuorrelCLIResponse)>;

// What the local CLI service needs of the app to carry out a command: the app coordinator and
// the settings, analytics, diagnostics and query work behind it. The dispatcher calls it only
// with a request whose options passed its checks.
class QuorrelCLICommandHandling {
 public:
  virtual ~QuorrelCLICommandHandling() = default;

  // Called on the main queue. Answers through `reply` without blocking the main queue: work that
  // waits on an actor or the file system posts and replies when it hears back. `cancelled` is
  // requested when the client went away; its reply would be dropped.
  virtual void handle(QuorrelCLICommand command, const QuorrelCLIRequest& request, std::stop_token cancelled,
                      QuorrelCLIReply reply) = 0;
};

}  // namespace quorrel
