// The "query.execute" command of QuorrelCLICommandHandlers.

#include <algorithm>
#include <exception>
#include <utility>

#include <fmt/format.h>

#include "Quorrel/cliservice/QuorrelCLICommandHandlers.h"
#include "core/analysis/query/InvestigationQueryEvaluator.h"
#include "core/cliprotocol/QuorrelCLIInvestigationQueryContract.h"
#include "core/cliprotocol/QuorrelCLIInvestigationQueryResult.h"

namespace quorrel {
namespace {

using QueryExecutionError = InvestigationQueryExecutionError;
using QueryValidationError = InvestigationQueryValidationError;

// How many nodes the evaluator walks between two looks at whether the client is still there.
constexpr std::int64_t kQueryCancellationInterval = 256;

constexpr std::string_view kQueryScanNotFound =
    "No active Quorrel scan has that exact root path. Use `quorrel volumes --json` to discover the roots Quorrel "
    "holds a scan of: those with a `scanState`.";

// The language's own checks, then the command line's tighter bound on results, reported only when
// the language did not already refuse the count.
std::vector<QueryValidationError> commandLineValidationErrors(const InvestigationQuery& query) {
  // The whole list is kept, so a client sees every problem with its query in one reply.
  std::vector<QueryValidationError> errors = query.validationErrors();
  const bool countRefused = std::ranges::any_of(errors, [](const QueryValidationError& error) {
    return error.code == QueryValidationError::Code::invalidMaximumResults;
  });
  // The limit itself is allowed. The `countRefused` test keeps one bad count from being listed
  // twice under the same code.
  if (!countRefused && query.maximumResults > QuorrelCLIInvestigationQueryContract::maximumLimit) {
    errors.push_back({QueryValidationError::Code::invalidMaximumResults, "maximumResults",
                      fmt::format("CLI maximumResults must be between 1 and {}.",
                                  QuorrelCLIInvestigationQueryContract::maximumLimit)});
  }
  return errors;
}

// The returned strings are the codes clients see in the reply. There is no default label, so a
// compiler can point out an enumerator that was added without a case; the return after the switch
// also covers `cancelled`.
std::string_view queryErrorCode(QueryExecutionError::Code code) {
  switch (code) {
    case QueryExecutionError::Code::invalidQuery:
      return "invalid_query";
    case QueryExecutionError::Code::scopePathNotFound:
      return "query_scope_not_found";
    case QueryExecutionError::Code::scopePathOutsideSnapshot:
      return "query_scope_outside_snapshot";
    case QueryExecutionError::Code::cancelled:
      break;
  }
  return "query_cancelled";
}

}  // namespace

std::expected<InvestigationQueryResult, InvestigationQueryExecutionError>
QuorrelCLICommandHandlers::evaluateQueryStoppably(const InvestigationQuery& query, const IndexNode& root,
                                                  std::string_view rootPath, Timestamp reference,
                                                  std::stop_token stop) {
  // Turns the stop token into the yes-or-no question the evaluator polls. A stop is noticed at the
  // next look, so up to 256 more nodes may be walked first. `stop` is captured by reference, which
  // holds only while this call runs.
  return InvestigationQueryEvaluator::evaluate(query, root, rootPath, reference, kQueryCancellationInterval,
                                               [&stop] { return stop.stop_requested(); });
}

// Validates, then gathers the tree and its volume status through two coordinator callbacks, and
// passes both to evaluateQuery. `reply` moves along this chain, so each step either answers or
// hands it on.
void QuorrelCLICommandHandlers::queryExecute(const QuorrelCLIRequest& request, std::stop_token cancelled,
                                             QuorrelCLIReply reply) {
  // Only absence counts: an empty root is looked up like any other.
  if (!request.rootPath) {
    reply(refusal(request.requestID, "missing_root", "rootPath is required for query.execute"));
    return;
  }
  if (!request.investigationQuery) {
    reply(refusal(request.requestID, "missing_query", "investigationQuery is required for query.execute"));
    return;
  }
  // Done before the coordinator is asked for anything, so an invalid query costs no lookup.
  if (auto errors = commandLineValidationErrors(*request.investigationQuery); !errors.empty()) {
    reply(queryErrorResponse(request.requestID,
                             {QueryExecutionError::Code::invalidQuery, std::nullopt,
                              "The investigation query is invalid for the local CLI.", std::move(errors)}));
    return;
  }
  // The callback may run after this method has returned, so it owns a copy of the request and does
  // not rely on the caller's reference.
  dependencies_.coordinator->cliInvestigationSnapshot(
      *request.rootPath, [weak = weak_from_this(), request, cancelled = std::move(cancelled),
                          reply = std::move(reply)](std::optional<CLIInvestigationSnapshot> snapshot) mutable {
        const auto self = weak.lock();
        if (!self) {
          return;
        }
        if (!snapshot) {
          reply(refusal(request.requestID, "query_scan_not_found", std::string(kQueryScanNotFound)));
          return;
        }
        // A tree still scanning, or left by an aborted scan, answers too: its status goes with the
        // answer, so that a script can tell a partial tree from a complete one.
        const std::string rootPath = snapshot->rootPath;
        // `rootPath` is a separate copy because the snapshot moves into the callback built in this
        // same call; passing the snapshot's own string could hand over one already moved from.
        // Using the snapshot's path, not the request's, ties the status to the tree that is
        // searched.
        self->dependencies_.coordinator->cliVolumeStatuses(
            rootPath, false, false,
            [weak, request, snapshot = std::move(*snapshot), cancelled = std::move(cancelled),
             reply = std::move(reply)](std::vector<QuorrelCLIVolumeStatus> statuses) mutable {
              // Locked again, since the handlers may have gone while the statuses were gathered.
              if (const auto alive = weak.lock()) {
                alive->evaluateQuery(request, std::move(snapshot), std::move(statuses), std::move(cancelled),
                                     std::move(reply));
              }
            });
      });
}

// Evaluates on a worker so that walking the tree does not hold up the main queue, then returns to
// the main queue to answer. The status list was gathered before evaluation and is sent as it was
// then.
void QuorrelCLICommandHandlers::evaluateQuery(const QuorrelCLIRequest& request, CLIInvestigationSnapshot snapshot,
                                              std::vector<QuorrelCLIVolumeStatus> rootStatus,
                                              std::stop_token cancelled, QuorrelCLIReply reply) {
  // One date for the age predicates and the reply.
  const Timestamp reference = currentTimestamp();
  // The evaluator's answer; nothing when it failed in a way of its own.
  using Outcome = std::optional<std::expected<InvestigationQueryResult, QueryExecutionError>>;
  // The task captures no `this`, so it can finish after the handlers are gone. It holds the main
  // queue by reference, however, so that queue must outlive every task posted here.
  dependencies_.queryWorkers->post(
      [evaluate = dependencies_.evaluateQuery, &mainQueue = *dependencies_.mainQueue,
       query = *request.investigationQuery, snapshot = std::move(snapshot), rootStatus = std::move(rootStatus), reference,
       cancelled = std::move(cancelled), requestID = request.requestID, reply = std::move(reply)]() mutable {
        // Three endings are kept apart: empty when evaluation threw, an error when the evaluator
        // refused or was cancelled, and a value when it finished.
        Outcome outcome;
        try {
          // An exception must not leave the worker's task, or the client would get no answer;
          // caught here, it becomes "query_failed" below.
          outcome = evaluate(query, snapshot.root, snapshot.rootPath, reference, cancelled);
        } catch (const std::exception&) {  // left empty: answered as a failure
        }
        // The reply is built on the main queue, where the settings it carries are read.
        mainQueue.post([query = std::move(query), rootPath = std::move(snapshot.rootPath),
                        publishedVersion = snapshot.publishedVersion, rootStatus = std::move(rootStatus), reference,
                        requestID = std::move(requestID), outcome = std::move(outcome),
                        reply = std::move(reply)]() mutable {
          // Tested before anything looks inside: the next check reads through the optional, which
          // is valid only once it is known to be filled.
          if (!outcome) {
            reply(refusal(requestID, "query_failed", "Query evaluation failed."));
            return;
          }
          if (!outcome->has_value()) {
            reply(queryErrorResponse(requestID, std::move(outcome->error())));
            return;
          }
          QuorrelCLIResponse response = success(requestID, "query_ok");
          response.volumes = std::move(rootStatus);
          // `reference` is the same moment the evaluator was given, so the date in the reply is
          // the one the age predicates were measured from. The double dereference goes through the
          // optional, then the expected.
          response.investigationQueryResult = QuorrelCLIInvestigationQueryResult::make(
              std::move(rootPath), publishedVersion, InvestigationQueryEvaluator::unixSeconds(reference),
              std::move(query), std::move(**outcome));
          reply(std::move(response));
        });
      });
}

QuorrelCLIResponse QuorrelCLICommandHandlers::queryErrorResponse(const std::string& requestID,
                                                                 InvestigationQueryExecutionError error) {
  // Built before `error` is moved into the response on the next line, as it still needs the code
  // and message.
  QuorrelCLIResponse response = refusal(requestID, std::string(queryErrorCode(error.code)), error.message);
  response.investigationQueryError = std::move(error);
  return response;
}

}  // namespace quorrel
