/*
 * Takes a request body through parsing, version check and proof check, and stops at the first that
 * fails. Up to that point a refusal is sent unproven; afterwards the reply callback is wrapped so
 * that the proof is added to whatever comes back. Health is answered on the calling thread, and
 * any other command goes to the router with a second wrapper that adds the instance.
 */
#include "Quorrel/cliservice/QuorrelCLIConnectionProcessor.h"

#include <chrono>

#include "Quorrel/cliservice/QuorrelCLIReplies.h"
#include "core/cliprotocol/QuorrelCLIEndpointDescriptor.h"
#include "core/cliprotocol/QuorrelCLIExchangeProof.h"
#include "platform/json/JsonReader.h"

namespace quorrel {

QuorrelCLIConnectionProcessor::QuorrelCLIConnectionProcessor(std::string authorization,
                                                             QuorrelCLIInstanceIdentity instance, Router router,
                                                             FastStateProvider fastState,
                                                             HealthObserver healthObserver, const Clock& clock)
    : authorization_(std::move(authorization)),
      instance_(std::move(instance)),
      router_(std::move(router)),
      fastState_(std::move(fastState)),
      healthObserver_(std::move(healthObserver)),
      clock_(clock) {}

bool QuorrelCLIConnectionProcessor::process(std::string_view body, std::uint16_t port, std::stop_token cancelled,
                                            QuorrelCLIReply reply) const {
  using QuorrelCLIReplies::unprovenRefusal;
  const std::string unknown(QuorrelCLIReplies::unknownRequestID);
  if (body.empty()) {
    reply(unprovenRefusal(unknown, "invalid_request", "request body is empty"));
    return false;
  }
  const auto json = parseJson(body);
  // Text that is not JSON and JSON that is not a request end in the same refusal, and as no
  // request ID could be read, the placeholder ID is used.
  auto request = json ? QuorrelCLIRequest::fromJson(*json) : std::unexpected(json.error());
  if (!request) {
    reply(unprovenRefusal(unknown, "invalid_request", "request must be valid JSON"));
    return false;
  }
  // Checked before the proof, so that a tool of another version learns which one is supported.
  if (request->version != QuorrelCLIEndpointDescriptor::currentVersion) {
    reply(unprovenRefusal(request->requestID, "unsupported_protocol",
                          "supported protocol version is " +
                              std::to_string(QuorrelCLIEndpointDescriptor::currentVersion)));
    return false;
  }
  // Both fields must be present before they are dereferenced. The port goes into the proof, so one
  // made for another port does not match.
  if (!request->authorization || !request->nonce ||
      !QuorrelCLIExchangeProof::sameProof(*request->authorization,
                                          QuorrelCLIExchangeProof::requestProof(authorization_, port, *request->nonce))) {
    reply(unprovenRefusal(request->requestID, "unauthorized", "local CLI authorization failed"));
    return false;
  }
  // Proven to the tool alone: a reply without it is one the tool refuses.
  auto proven = [proof = QuorrelCLIExchangeProof::replyProof(authorization_, port, *request->nonce),
                 reply = std::move(reply)](QuorrelCLIResponse response) mutable {
    response.proof = proof;
    reply(std::move(response));
  };
  if (request->command == "health") {
    proven(healthResponse(*request));
    return true;
  }
  // The request is moved away here; the wrappers hold their own copies of the instance and proof,
  // as the reply may come after this method returns.
  router_(std::move(*request), std::move(cancelled),
          [instance = instance_, proven = std::move(proven)](QuorrelCLIResponse response) mutable {
            proven(response.withInstance(instance));
          });
  return true;
}

QuorrelCLIResponse QuorrelCLIConnectionProcessor::healthResponse(const QuorrelCLIRequest& request) const {
  const Clock::TimePoint start = clock_.now();
  // Reading the settings falls inside the measured time; the observer's own work does not.
  QuorrelCLIResponse response = QuorrelCLIReplies::reply(request.requestID, true, "ok", fastState_(), instance_);
  if (healthObserver_) {
    healthObserver_(std::chrono::duration<double>(clock_.now() - start).count());
  }
  return response;
}

}  // namespace quorrel
