#pragma once

#include "core/cliprotocol/QuorrelCLIResponse.h"

namespace quorrel::ExitStatus {

// The process status for `reply`: 0 when it was accepted; for a refusal, by its code:
// 2 usage or validation, 3 scan unavailable, 4 any other refusal, 5 a failed query, 6 cancelled.
int forReply(const QuorrelCLIResponse& reply);

}  // namespace quorrel::ExitStatus
