/*
 * Builds the responses the service sends and turns a response into the text that goes on the wire.
 * A refusal with app state is an ordinary reply plus a message, while the unproven one is filled
 * in field by field, so that no settings or instance can come along with the shared builder.
 */
#include "Quorrel/cliservice/QuorrelCLIReplies.h"

#include <exception>

#include "core/cliprotocol/QuorrelCLIEndpointDescriptor.h"
#include "platform/json/JsonText.h"

namespace quorrel::QuorrelCLIReplies {

QuorrelCLIResponse reply(std::string requestID, bool ok, std::string code, const QuorrelCLIFastState& state,
                         const QuorrelCLIInstanceIdentity& instance) {
  QuorrelCLIResponse response;
  response.version = QuorrelCLIEndpointDescriptor::currentVersion;
  response.requestID = std::move(requestID);
  response.ok = ok;
  response.code = std::move(code);
  response.appRunning = true;
  response.refreshRate = state.refreshRate;
  response.safeModeEnabled = state.safeModeEnabled;
  response.instance = instance;
  return response;
}

QuorrelCLIResponse refusal(std::string requestID, std::string code, std::string message,
                           const QuorrelCLIFastState& state, const QuorrelCLIInstanceIdentity& instance) {
  QuorrelCLIResponse response = reply(std::move(requestID), false, std::move(code), state, instance);
  response.message = std::move(message);
  return response;
}

QuorrelCLIResponse unprovenRefusal(std::string requestID, std::string code, std::string message) {
  QuorrelCLIResponse response;
  response.version = QuorrelCLIEndpointDescriptor::currentVersion;
  response.requestID = std::move(requestID);
  response.ok = false;
  response.code = std::move(code);
  response.message = std::move(message);
  // True in a refusal too, since getting any answer shows that the app runs.
  response.appRunning = true;
  return response;
}

std::string line(const QuorrelCLIResponse& response) {
  try {
    return jsonText(response.toJson()) + "\n";
  } catch (const std::exception&) {  // a payload that cannot be written must still end the exchange
    // A fixed literal, so this path does not go through the encoder that just threw; the line feed
    // still ends the line as in the normal case.
    return "{\"ok\":false}\n";
  }
}

}  // namespace quorrel::QuorrelCLIReplies
