#pragma once

#include <string>

#include "Quorrel/cliservice/QuorrelCLIFastState.h"
#include "core/cliprotocol/QuorrelCLIInstanceIdentity.h"
#include "core/cliprotocol/QuorrelCLIResponse.h"

namespace quorrel::QuorrelCLIReplies {

// The request ID of a reply to a line that could not be read as a request.
inline constexpr std::string_view unknownRequestID = "unknown";

// A reply with the fields every reply of the service carries: version 2, the request's ID,
// `appRunning`, both settings of `state`, an empty volume list and the answering instance.
QuorrelCLIResponse reply(std::string requestID, bool ok, std::string code, const QuorrelCLIFastState& state,
                         const QuorrelCLIInstanceIdentity& instance);

// A refusal: `ok` false, the code and the sentence, nothing else.
QuorrelCLIResponse refusal(std::string requestID, std::string code, std::string message,
                           const QuorrelCLIFastState& state, const QuorrelCLIInstanceIdentity& instance);

// A refusal to a request that did not prove the launch's secret: version 2, the ID, `ok` false,
// `appRunning`, the code and the sentence, an empty volume list, and nothing about the app's
// instance or settings.
QuorrelCLIResponse unprovenRefusal(std::string requestID, std::string code, std::string message);

// The reply as it goes on the wire: JSON with sorted keys and one line feed; `{"ok":false}` when
// it cannot be encoded.
std::string line(const QuorrelCLIResponse& response);

}  // namespace quorrel::QuorrelCLIReplies
