/*
 * Checks a CLI request step by step and passes it to the handlers only when no check refuses it.
 * Options sent with the wrong command are refused first, then unknown commands, then missing or
 * bad values for the command itself. A refusal is answered here through `reply`; otherwise `reply`
 * and the stop token move on to the handler, which takes over the answer. The order of the checks
 * decides which error a request with several mistakes gets.
 */
#include "Quorrel/cliservice/QuorrelCLICommandDispatcher.h"

#include <algorithm>
#include <array>

#include "Quorrel/preferences/UIRefreshRate.h"
#include "Quorrel/cliservice/QuorrelCLIAnalyticsPayloads.h"
#include "Quorrel/cliservice/QuorrelCLIReplies.h"
#include "core/cliprotocol/QuorrelCLIInvestigationQueryContract.h"
#include "core/cliprotocol/QuorrelCLIWatchContract.h"

namespace quorrel {
namespace {

using Command = QuorrelCLICommand;

bool isDuplicatesCommand(Command command) {
  return command == Command::duplicatesStart || command == Command::duplicatesStatus ||
         command == Command::duplicatesResults || command == Command::duplicatesCancel;
}

// Tests whether the options are present, not what they hold.
bool carriesDuplicateOptions(const QuorrelCLIRequest& request) {
  return request.duplicateMinimumLogicalBytes || request.duplicateLimit || request.duplicateCursor;
}

// viewer.diagnostics is left out: CLIViewerDiagnosticParameters::make refuses a missing root for
// it with a sentence of its own.
bool needsRootPath(Command command) {
  return command == Command::scanStart || command == Command::scanAbort || command == Command::watchStart ||
         command == Command::watchStop || command == Command::viewerOpen;
}

bool isAnalyticsCommand(Command command) {
  return command == Command::analyticsStatus || command == Command::analyticsInspect ||
         command == Command::analyticsEnable || command == Command::analyticsDisable ||
         command == Command::analyticsClearLocalHistory;
}

}  // namespace

QuorrelCLICommandDispatcher::QuorrelCLICommandDispatcher(Dependencies dependencies)
    : dependencies_(std::move(dependencies)) {}

void QuorrelCLICommandDispatcher::dispatch(const QuorrelCLIRequest& request, std::stop_token cancelled,
                                           QuorrelCLIReply reply) const {
  if (auto refusal = validateOptions(request)) {
    reply(std::move(*refusal));
    return;
  }
  const auto command = fromRawValue<Command>(request.command);
  // An unknown command enters this branch too, so one that carries a duplicate option is refused
  // for the option and not for its name.
  if (!command || !isDuplicatesCommand(*command)) {
    if (carriesDuplicateOptions(request)) {
      reply(errorResponse(request.requestID, "invalid_duplicate_options",
                          "Duplicate-analysis options are only valid for duplicates commands."));
      return;
    }
  }
  if (!command) {
    reply(errorResponse(request.requestID, "unknown_command", "use `quorrel schema` to inspect supported commands"));
    return;
  }
  if (auto refusal = checkValues(*command, request)) {
    reply(std::move(*refusal));
    return;
  }
  dependencies_.handlers->handle(*command, request, std::move(cancelled), std::move(reply));
}

// Works on the command's text because it runs before the name is looked up. An unknown command
// with an investigationQuery therefore gets "invalid_query_options", not "unknown_command".
std::optional<QuorrelCLIResponse> QuorrelCLICommandDispatcher::validateOptions(const QuorrelCLIRequest& request) const {
  if (request.includeDiagnostics && request.command != rawValue(Command::status)) {
    return errorResponse(request.requestID, "invalid_diagnostics_options", "includeDiagnostics is only valid for status");
  }
  if (request.investigationQuery && request.command != QuorrelCLIInvestigationQueryContract::requestCommand) {
    return errorResponse(request.requestID, "invalid_query_options",
                         "investigationQuery is only valid for query.execute");
  }
  // closeViewer counts as soon as it is sent, even as false.
  if ((request.viewerVisualization || request.closeViewer || request.viewerTimeoutSeconds) &&
      request.command != rawValue(Command::viewerDiagnostics)) {
    return errorResponse(request.requestID, "invalid_viewer_diagnostics_options",
                         "viewer diagnostic options are only valid for viewer.diagnostics");
  }
  return std::nullopt;
}

// Expects a known command whose misplaced options were already refused by dispatch(). The result
// is empty when the request may go to its handler.
std::optional<QuorrelCLIResponse> QuorrelCLICommandDispatcher::checkValues(Command command,
                                                                            const QuorrelCLIRequest& request) const {
  const std::string& id = request.requestID;
  if (needsRootPath(command) && !request.rootPath) {
    return errorResponse(id, "missing_root", "rootPath is required");
  }
  // A missing rate and an unknown one get the same refusal.
  if (command == Command::refreshRateSet && !(request.refreshRate && fromRawValue<UIRefreshRate>(*request.refreshRate))) {
    return errorResponse(id, "invalid_refresh_rate", "refreshRate must be one of: fast, medium, standard, relaxed, slow");
  }
  // safe-mode.set and safe-mode.check read the same safeModeOperation field but accept different
  // words, so each has its own check.
  if (command == Command::safeModeSet &&
      !(request.safeModeOperation && (*request.safeModeOperation == "enable" || *request.safeModeOperation == "disable"))) {
    return errorResponse(id, "invalid_safe_mode_value", "safeModeOperation must be enable or disable");
  }
  if (command == Command::safeModeCheck &&
      !(request.safeModeOperation &&
        std::ranges::find(QuorrelCLISafeModeContract::operations, *request.safeModeOperation) !=
            QuorrelCLISafeModeContract::operations.end())) {
    return errorResponse(id, "invalid_safe_mode_operation",
                         "operation must be reveal, move-to-trash, delete, compress, or restore-from-trash");
  }
  // Everything below concerns analytics only; leaving here keeps the other commands working while
  // analytics is unavailable.
  if (!isAnalyticsCommand(command)) {
    return std::nullopt;
  }
  if (command != Command::analyticsInspect && (request.analyticsState || request.analyticsLimit)) {
    return errorResponse(id, "invalid_analytics_options",
                         "analyticsState and analyticsLimit are only valid for analytics.inspect");
  }
  // Without a limit the default of 20 is checked, which passes; a sent 0 or 101 is refused.
  const std::int64_t limit = request.analyticsLimit.value_or(QuorrelCLIAnalyticsPayloads::defaultRecordLimit);
  if (command == Command::analyticsInspect && (limit < QuorrelCLIAnalyticsPayloads::smallestRecordLimit ||
                                               limit > QuorrelCLIAnalyticsPayloads::largestRecordLimit)) {
    return errorResponse(id, "invalid_analytics_limit", "analyticsLimit must be an integer from 1 through 100");
  }
  // This comes last, so wrong analytics options are reported as such even when the service is
  // unavailable.
  if (!dependencies_.analyticsAvailable) {
    return errorResponse(id, "analytics_unavailable", "analytics service is unavailable");
  }
  return std::nullopt;
}

// fastState() is called for each refusal, so the reply carries the state at the time of answering
// and not that of the dispatcher's construction.
QuorrelCLIResponse QuorrelCLICommandDispatcher::errorResponse(std::string requestID, std::string code,
                                                               std::string message) const {
  return QuorrelCLIReplies::refusal(std::move(requestID), std::move(code), std::move(message),
                                    dependencies_.fastState(), dependencies_.instance);
}

}  // namespace quorrel
