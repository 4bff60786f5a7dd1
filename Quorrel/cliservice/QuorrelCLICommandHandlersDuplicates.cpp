// The verified-duplicates commands of QuorrelCLICommandHandlers.

#include <algorithm>
#include <charconv>
#include <span>
#include <utility>

#include <fmt/format.h>

#include "Quorrel/cliservice/QuorrelCLICommandHandlers.h"
#include "core/cliprotocol/QuorrelCLIDuplicateAnalysis.h"
#include "core/cliprotocol/QuorrelCLIDuplicateAnalysisContract.h"

namespace quorrel {
namespace {

namespace DuplicatesContract = QuorrelCLIDuplicateAnalysisContract;

// Written into nextCursor by duplicatesResults and demanded back by cursorIndex. A change here
// makes every token a client still holds invalid.
constexpr std::string_view kCursorPrefix = "g:";
constexpr std::string_view kForeignOption = "That duplicate-analysis option is not valid for this command.";
constexpr std::string_view kInvalidCursor = "cursor is not a valid duplicate-results continuation token";
constexpr std::string_view kCursorBeyondResults = "cursor is beyond the available duplicate results";

// The index a results cursor continues from: "g:" and a decimal of zero or more (a sign allowed,
// within 64 bits); nothing for any other text.
std::optional<std::int64_t> cursorIndex(std::string_view cursor) {
  if (!cursor.starts_with(kCursorPrefix)) {
    return std::nullopt;
  }
  std::string_view number = cursor.substr(kCursorPrefix.size());
  // std::from_chars takes a leading minus but no plus, so the plus is dropped by hand: "g:+5"
  // reads as 5.
  if (number.starts_with('+')) {
    number.remove_prefix(1);
  }
  std::int64_t index = -1;
  const auto [end, failure] = std::from_chars(number.data(), number.data() + number.size(), index);
  // std::from_chars stops quietly at the first character it can't use, so `end` must have reached
  // the end of the text: "g:12x" is refused, not read as 12. A number too large for 64 bits
  // arrives as `failure`, while "g:-0" passes as 0.
  if (number.empty() || failure != std::errc{} || end != number.data() + number.size() || index < 0) {
    return std::nullopt;
  }
  return index;
}

// A steady-clock moment as wall-clock seconds since 1970, measured back from now.
double unixSecondsOf(Clock::TimePoint at, const Clock& clock) {
  // A steady clock has no calendar date, so only the age of the moment is taken from it: a job
  // started 90 seconds ago, seen at wall time 1000, reports 910. Both clocks are read on every
  // call, so the same moment can come out slightly different in two replies, and shifts when the
  // wall clock is set.
  const Timestamp wallTime = currentTimestamp() - (clock.now() - at);
  return std::chrono::duration<double>(wallTime.time_since_epoch()).count();
}

// The part of the report that all four commands share. It leaves `groups` and `nextCursor` alone,
// since only duplicatesResults fills them, and leaves coverage and finish time out until the job
// has them.
QuorrelCLIDuplicateAnalysis duplicateReport(const DuplicateAnalysisJobSnapshot& job, const Clock& clock) {
  QuorrelCLIDuplicateAnalysis report;
  report.rootPath = job.rootPath;
  report.publishedVersion = job.publishedVersion;
  report.state = std::string(rawValue(job.state));
  report.phase = std::string(rawValue(job.progress.phase));
  report.minimumLogicalBytes = job.configuration.minimumLogicalBytes;
  report.progress = job.progress;
  if (job.sourceScanCoverage) {
    report.sourceScanCoverage = QuorrelCLIScanCoverage::from(*job.sourceScanCoverage);
  }
  if (job.result) {
    report.coverage = QuorrelCLIDuplicateCoverage::from(*job.result, job.sourceScanCoverage);
  }
  report.startedAtUnixSeconds = unixSecondsOf(job.startedAt, clock);
  if (job.finishedAt) {
    report.finishedAtUnixSeconds = unixSecondsOf(*job.finishedAt, clock);
  }
  return report;
}

}  // namespace

// Each duplicates command calls this first, and dereferences `request.rootPath` only after it
// returned nothing. The caller decides what counts as a foreign option, as that differs by
// command. A request with both faults hears about the missing root.
std::optional<QuorrelCLIResponse> QuorrelCLICommandHandlers::duplicateRequestRefusal(const QuorrelCLIRequest& request,
                                                                                     bool carriesForeignOption) {
  if (!request.rootPath) {
    return refusal(request.requestID, "missing_root", "rootPath is required");
  }
  if (carriesForeignOption) {
    return refusal(request.requestID, "invalid_duplicate_options", std::string(kForeignOption));
  }
  return std::nullopt;
}

// Always sets `duplicateAnalysis`, which duplicatesResults relies on when it adds its page through
// the pointer.
QuorrelCLIResponse QuorrelCLICommandHandlers::duplicateJobResponse(const QuorrelCLIRequest& request, std::string code,
                                                                   const DuplicateAnalysisJobSnapshot& job) const {
  QuorrelCLIResponse response = success(request.requestID, std::move(code));
  response.duplicateAnalysis = duplicateReport(job, *dependencies_.clock);
  return response;
}

// Asks the coordinator afresh on each call, so two calls within one command can see different
// states, or a job and then none.
std::optional<DuplicateAnalysisJobSnapshot> QuorrelCLICommandHandlers::duplicateJob(const std::string& rootPath) const {
  return dependencies_.coordinator->duplicateAnalysisCoordinator().snapshot(rootPath);
}

QuorrelCLIResponse QuorrelCLICommandHandlers::duplicateNotFound(const QuorrelCLIRequest& request) {
  return refusal(request.requestID, "duplicate_not_found", "No duplicate-analysis job exists for that exact root.",
                 "Start one with `quorrel duplicates start --root ROOT --json`.");
}

void QuorrelCLICommandHandlers::duplicatesStart(const QuorrelCLIRequest& request, QuorrelCLIReply reply) {
  // A page size or cursor is no concern of a start.
  if (auto refused = duplicateRequestRefusal(request, false)) {
    reply(std::move(*refused));
    return;
  }
  DuplicateAnalysisConfiguration configuration;  // the engine's defaults are the app's
  // An absent size takes the contract's default; an explicit 0 is kept, and only a negative size
  // is refused.
  configuration.minimumLogicalBytes =
      request.duplicateMinimumLogicalBytes.value_or(DuplicatesContract::defaultMinimumLogicalBytes);
  if (configuration.minimumLogicalBytes < 0) {
    reply(refusal(request.requestID, "invalid_duplicate_minimum_size", "minimum size must be zero or greater"));
    return;
  }
  // The answer comes through a callback, so the request is captured by copy and `reply` is moved
  // in; `reply` must not be used here after this call. The weak pointer keeps a pending start from
  // holding the handlers alive.
  dependencies_.coordinator->prepareDuplicateAnalysis(
      *request.rootPath, configuration,
      [weak = weak_from_this(), request, reply = std::move(reply)](AppCoordinator::DuplicateStart started) mutable {
        const auto self = weak.lock();
        if (!self) {
          return;
        }
        // The coordinator's own code and message pass through unchanged. An empty remediation
        // becomes an absent one, so the client gets no blank hint.
        if (!started) {
          const DuplicateAnalysisRequestFailure& failure = started.error();
          reply(refusal(request.requestID, failure.code, failure.message,
                        failure.remediation.empty() ? std::nullopt : std::optional(failure.remediation)));
          return;
        }
        // A successful start tells only how it was met, so the job itself is looked up for the
        // report. It may have gone by now, hence the check.
        const std::optional<DuplicateAnalysisJobSnapshot> job = self->duplicateJob(*request.rootPath);
        if (!job) {
          reply(duplicateNotFound(request));
          return;
        }
        using Disposition = DuplicateAnalysisCoordinator::StartDisposition;
        // Any disposition other than the two named here is reported as a reused completed job, so
        // a new enumerator needs its own branch.
        const std::string_view code = *started == Disposition::started        ? "duplicate_started"
                                      : *started == Disposition::reusedActive ? "duplicate_reused_active"
                                                                              : "duplicate_reused_completed";
        reply(self->duplicateJobResponse(request, std::string(code), *job));
      });
}

void QuorrelCLICommandHandlers::duplicatesStatus(const QuorrelCLIRequest& request, QuorrelCLIReply reply) {
  // Presence counts, not value: an explicit 0 or an empty cursor is still a foreign option.
  const bool anyOption = request.duplicateMinimumLogicalBytes || request.duplicateLimit || request.duplicateCursor;
  if (auto refused = duplicateRequestRefusal(request, anyOption)) {
    reply(std::move(*refused));
    return;
  }
  const std::optional<DuplicateAnalysisJobSnapshot> job = duplicateJob(*request.rootPath);
  reply(job ? duplicateJobResponse(request, "duplicate_status", *job) : duplicateNotFound(request));
}

// Checks run from the request alone to the job: options, page size and cursor syntax, then
// existence, state and cursor range. Only the minimum size is foreign here, as limit and cursor
// shape the page.
void QuorrelCLICommandHandlers::duplicatesResults(const QuorrelCLIRequest& request, QuorrelCLIReply reply) {
  if (auto refused = duplicateRequestRefusal(request, request.duplicateMinimumLogicalBytes.has_value())) {
    reply(std::move(*refused));
    return;
  }
  const std::int64_t pageSize = request.duplicateLimit.value_or(DuplicatesContract::defaultResultsLimit);
  if (pageSize < 1 || pageSize > DuplicatesContract::maximumResultsLimit) {
    reply(refusal(request.requestID, "invalid_duplicate_limit",
                  fmt::format("limit must be between 1 and {}", DuplicatesContract::maximumResultsLimit)));
    return;
  }
  // An absent cursor starts at 0, so an empty `start` can only mean a malformed token.
  const std::optional<std::int64_t> start = request.duplicateCursor ? cursorIndex(*request.duplicateCursor) : 0;
  if (!start) {
    reply(refusal(request.requestID, "invalid_duplicate_cursor", std::string(kInvalidCursor)));
    return;
  }
  const std::optional<DuplicateAnalysisJobSnapshot> job = duplicateJob(*request.rootPath);
  if (!job) {
    reply(duplicateNotFound(request));
    return;
  }
  if (job->state != DuplicateAnalysisJobState::completed || !job->result) {
    reply(refusal(request.requestID, "duplicate_not_ready",
                  "Duplicate results are not available in the current job state.",
                  "Use `quorrel duplicates status --root ROOT --json` to inspect progress."));
    return;
  }
  const std::vector<VerifiedDuplicateGroup>& groups = job->result->groups;
  const auto count = static_cast<std::int64_t>(groups.size());
  // A start equal to the count is allowed and gives an empty page. Without that, the first page of
  // a result with no groups would be refused.
  if (*start > count) {
    reply(refusal(request.requestID, "invalid_duplicate_cursor", std::string(kCursorBeyondResults)));
    return;
  }
  // With 5 groups and a page size of 2, start 2 gives end 4 and the token "g:4"; start 4 gives end
  // 5, one group and no token.
  const std::int64_t end = std::min(count, *start + pageSize);  // no overflow: start <= count
  QuorrelCLIResponse response = duplicateJobResponse(request, "duplicate_results", *job);
  // Set even when the page is empty, so that a results reply carries an empty list where a status
  // reply carries none.
  response.duplicateAnalysis->groups.emplace();
  for (const VerifiedDuplicateGroup& group : std::span(groups).subspan(*start, end - *start)) {
    response.duplicateAnalysis->groups->push_back(QuorrelCLIDuplicateGroup::from(group));
  }
  // The token is the index of the first group not yet sent. It names no job, so the next page is
  // cut from whichever result the root has then.
  if (end < count) {
    response.duplicateAnalysis->nextCursor = fmt::format("{}{}", kCursorPrefix, end);
  }
  reply(std::move(response));
}

void QuorrelCLICommandHandlers::duplicatesCancel(const QuorrelCLIRequest& request, QuorrelCLIReply reply) {
  const bool anyOption = request.duplicateMinimumLogicalBytes || request.duplicateLimit || request.duplicateCursor;
  if (auto refused = duplicateRequestRefusal(request, anyOption)) {
    reply(std::move(*refused));
    return;
  }
  // Looked up before cancelling, so a root without a job is answered as not found and the
  // coordinator is never asked to cancel it.
  if (!duplicateJob(*request.rootPath)) {
    reply(duplicateNotFound(request));
    return;
  }
  dependencies_.coordinator->cancelDuplicateAnalysis(*request.rootPath);
  // Read again because the snapshot tested above predates the cancel. The reply code follows the
  // state found now, not whether this call brought it about.
  const std::optional<DuplicateAnalysisJobSnapshot> job = duplicateJob(*request.rootPath);
  if (!job) {
    reply(duplicateNotFound(request));
    return;
  }
  reply(duplicateJobResponse(
      request,
      job->state == DuplicateAnalysisJobState::cancelled ? "duplicate_cancelled" : "duplicate_already_terminal", *job));
}

}  // namespace quorrel
