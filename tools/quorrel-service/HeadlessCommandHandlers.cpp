/*
 * Refuses whatever command reaches it, with a message that names the command and a reply that
 * carries the request's own ID.
 */
#include "tools/quorrel-service/HeadlessCommandHandlers.h"

#include <string>

#include "Quorrel/cliservice/QuorrelCLIReplies.h"

namespace quorrel {

// Replies before it returns, so no work is left for the stop token to cancel and the parameter
// stays unnamed.
void HeadlessCommandHandlers::handle(QuorrelCLICommand command, const QuorrelCLIRequest& request, std::stop_token,
                                     QuorrelCLIReply reply) {
  const std::string message = "The headless quorrel-service does not serve `" + std::string(rawValue(command)) +
                              "` yet; only `health` is answered. Run it against the Quorrel app.";
  // The service stamps the answering instance on every routed reply.
  reply(QuorrelCLIReplies::refusal(request.requestID, std::string(unavailableCode), message,
                                   QuorrelCLIFastState::current(), {}));
}

}  // namespace quorrel
