#pragma once

#include <optional>
#include <string_view>

#include "Quorrel/analytics/AnalyticsEvent.h"
#include "core/cliprotocol/QuorrelCLIResponse.h"

namespace quorrel::QuorrelCLIUsageRecording {

// The kind a command is counted under; nothing for the commands that are never counted.
std::optional<AnalyticsEvent::CLICommand> commandKind(std::string_view command);

// How a reply counts: success, a usage error, something unavailable, a refusal, or anything else.
AnalyticsEvent::CLIOutcome outcome(const QuorrelCLIResponse& response);

// The kind to count `command`'s `response` under, if it counts: "analytics." commands, commands
// outside the table and the successes of health, Watch performance and reading duplicates do not.
std::optional<AnalyticsEvent::CLICommand> countedKind(std::string_view command, const QuorrelCLIResponse& response);

}  // namespace quorrel::QuorrelCLIUsageRecording
