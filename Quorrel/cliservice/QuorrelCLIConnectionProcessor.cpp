#include "Quorrel/cliservice/QuorrelCLIConnectionProcessor.h"

#include <chrono>
#include <cstddef>

#include "Quorrel/cliservice/QuorrelCLIReplies.h"
#include "core/cliprotocol/QuorrelCLIEndpointDescriptor.h"
#include "platform/json/JsonReader.h"

namespace quorrel {
namespace {

// Compares the secret without an early exit, so that the time a refusal takes does not tell a
// local process how much of its guess was right.
bool sameSecret(std::string_view given, std::string_view expected) {
  unsigned char difference = given.size() == expected.size() ? 0 : 1;
  for (std::size_t index = 0; index < expected.size(); ++index) {
    const unsigned char byte = index < given.size() ? static_cast<unsigned char>(given[index]) : 0;
    difference |= static_cast<unsigned char>(byte ^ static_cast<unsigned char>(expected[index]));
  }
  return difference == 0;
}

}  // namespace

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

void QuorrelCLIConnectionProcessor::process(std::string_view body, std::stop_token cancelled,
                                            QuorrelCLIReply reply) const {
  const std::string unknown(QuorrelCLIReplies::unknownRequestID);
  if (body.empty()) {
    reply(connectionErrorResponse(unknown, "invalid_request", "request body is empty"));
    return;
  }
  const auto json = parseJson(body);
  auto request = json ? QuorrelCLIRequest::fromJson(*json) : std::unexpected(json.error());
  if (!request) {
    reply(connectionErrorResponse(unknown, "invalid_request", "request must be valid JSON"));
    return;
  }
  if (request->version != QuorrelCLIEndpointDescriptor::currentVersion) {
    reply(connectionErrorResponse(request->requestID, "unsupported_protocol",
                                  "supported protocol version is " +
                                      std::to_string(QuorrelCLIEndpointDescriptor::currentVersion)));
    return;
  }
  if (!request->authorization || !sameSecret(*request->authorization, authorization_)) {
    reply(connectionErrorResponse(request->requestID, "unauthorized", "local CLI authorization failed"));
    return;
  }
  if (request->command == "health") {
    reply(healthResponse(*request));
    return;
  }
  router_(std::move(*request), std::move(cancelled),
          [instance = instance_, reply = std::move(reply)](QuorrelCLIResponse response) mutable {
            reply(response.withInstance(instance));
          });
}

QuorrelCLIResponse QuorrelCLIConnectionProcessor::connectionErrorResponse(std::string requestID, std::string code,
                                                                          std::string message) const {
  return QuorrelCLIReplies::refusal(std::move(requestID), std::move(code), std::move(message), fastState_(), instance_);
}

QuorrelCLIResponse QuorrelCLIConnectionProcessor::healthResponse(const QuorrelCLIRequest& request) const {
  const Clock::TimePoint start = clock_.now();
  QuorrelCLIResponse response = QuorrelCLIReplies::reply(request.requestID, true, "ok", fastState_(), instance_);
  if (healthObserver_) {
    healthObserver_(std::chrono::duration<double>(clock_.now() - start).count());
  }
  return response;
}

}  // namespace quorrel
