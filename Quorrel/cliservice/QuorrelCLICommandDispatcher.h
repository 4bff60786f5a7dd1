#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "Quorrel/cliservice/QuorrelCLICommandHandling.h"
#include "Quorrel/cliservice/QuorrelCLIFastState.h"
#include "core/cliprotocol/QuorrelCLIInstanceIdentity.h"
#include "core/cliprotocol/QuorrelCLIRequest.h"
#include "core/cliprotocol/QuorrelCLIResponse.h"

namespace quorrel {

// Picks the handler of one authorised request on the main queue, after refusing options that
// belong to another command and the values the handlers rely on being checked. Every outcome is
// one reply; the dispatcher keeps nothing between requests.
class QuorrelCLICommandDispatcher {
 public:
  struct Dependencies {
    std::shared_ptr<QuorrelCLICommandHandling> handlers;
    // Whether the app started analytics, so that the analytics commands have someone to ask.
    bool analyticsAvailable = false;
    std::function<QuorrelCLIFastState()> fastState;
    QuorrelCLIInstanceIdentity instance;
  };

  explicit QuorrelCLICommandDispatcher(Dependencies dependencies);

  void dispatch(const QuorrelCLIRequest& request, std::stop_token cancelled, QuorrelCLIReply reply) const;

  // The refusal of an option sent with a command it does not belong to, if any: diagnostics,
  // then query, then viewer options.
  std::optional<QuorrelCLIResponse> validateOptions(const QuorrelCLIRequest& request) const;

  // A refusal with the fields every reply carries, read afresh.
  QuorrelCLIResponse errorResponse(std::string requestID, std::string code, std::string message) const;

 private:
  std::optional<QuorrelCLIResponse> checkValues(QuorrelCLICommand command, const QuorrelCLIRequest& request) const;

  Dependencies dependencies_;
};

}  // namespace quorrel
