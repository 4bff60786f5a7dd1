/*
 * Answers one local CLI request for each call to handle, which wraps the reply and switches on the
 * command. Requests about volumes and scans go on to the app coordinator, which mostly answers
 * through a callback that builds the response. Callbacks that need this object again hold it
 * weakly and send nothing once it is gone; the others capture by value what they use. Actions on a
 * root come together in volumeActionResponse, which turns a rejection into a refusal or fetches
 * the root's status. Responses built here start in answer, which reads the settings at that
 * moment, so they show the state at reply time, not at request time.
 */
#include "Quorrel/cliservice/QuorrelCLICommandHandlers.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "Quorrel/cliservice/QuorrelCLIReplies.h"
#include "Quorrel/preferences/PreferenceSession.h"
#include "Quorrel/preferences/SettingsStore.h"

namespace quorrel {
namespace {

using Command = QuorrelCLICommand;
using RescanOutcome = VolumeTargetedRescanOutcome;

// The reply, unless the client went away meanwhile: then nothing is sent.
QuorrelCLIReply unlessClientLeft(std::stop_token cancelled, QuorrelCLIReply reply) {
  // The token is read when the reply is sent, not when the wrapper is made, so a client that
  // leaves while the coordinator is working is noticed too. The work itself still runs to its end;
  // only its answer is dropped.
  return [cancelled = std::move(cancelled), reply = std::move(reply)](QuorrelCLIResponse response) mutable {
    if (!cancelled.stop_requested()) {
      reply(std::move(response));
    }
  };
}

// Two parts because the response keeps them in separate fields: what happened, and what the caller
// can do next, which is empty when the rescan was accepted.
struct RescanOutcomeText {
  std::string message;
  std::optional<std::string> remediation;
};

// The sentence quotes the path exactly as the caller sent it, whatever the coordinator resolved.
RescanOutcomeText rescanOutcomeText(RescanOutcome outcome, const std::string& path) {
  // There is no default label, so a compiler that warns about unhandled enumerators can point out
  // an outcome added later. Without its own case it would get the "shutting down" text below.
  switch (outcome) {
    case RescanOutcome::started:
      return {"Re-scanning " + path + ".", std::nullopt};
    case RescanOutcome::queuedUntilScanCompletes:
      return {"Accepted. " + path + " will be re-scanned when the current scan finishes.", std::nullopt};
    case RescanOutcome::coveredByInFlightRescan:
      return {path + " is already covered by a re-scan in progress.", std::nullopt};
    case RescanOutcome::escalatedToFullRescan:
      return {path + " is the scan root, so a full re-scan was started.", std::nullopt};
    case RescanOutcome::rejectedExcluded:
      return {path + " matches an exclusion rule, so the scan would skip it.",
              "Remove the matching rule in Quorrel Settings > Exclusions, then retry."};
    case RescanOutcome::rejectedOutsideRoot:
      return {path + " is not inside that scan root.",
              "Use `quorrel volumes --json` to find the exact root that contains this path."};
    // Shares the return after the switch, so the function has a value to return on every path.
    case RescanOutcome::rejectedUnavailable:
      break;
  }
  return {"That scan is shutting down or its volume is gone.",
          "Start a scan with `quorrel scan start ROOT`, then retry."};
}

}  // namespace

// The constructor is private, so std::make_shared cannot be used and plain new is. The object must
// be owned by a shared_ptr: otherwise weak_from_this yields an expired pointer and the callbacks
// that lock it would drop their answers.
std::shared_ptr<QuorrelCLICommandHandlers> QuorrelCLICommandHandlers::make(Dependencies dependencies) {
  return std::shared_ptr<QuorrelCLICommandHandlers>(new QuorrelCLICommandHandlers(std::move(dependencies)));
}

QuorrelCLICommandHandlers::QuorrelCLICommandHandlers(Dependencies dependencies)
    : dependencies_(std::move(dependencies)) {}

// The reply is moved into exactly one handler. scanStart, scanAbort and rootAction dereference
// rootPath without a check of their own, so a request for them must carry one by the time it gets
// here.
void QuorrelCLICommandHandlers::handle(Command command, const QuorrelCLIRequest& request, std::stop_token cancelled,
                                       QuorrelCLIReply reply) {
  // A request whose client left before its turn has no effect at all: no scan is started or
  // aborted for it. After this point a departure silences the reply but does not take back an
  // action already passed on.
  if (cancelled.stop_requested()) {
    return;
  }
  // Wrapping before the switch covers every handler, including the ones that reply much later. The
  // token is copied here, not moved, because queryExecute still needs it below.
  reply = unlessClientLeft(cancelled, std::move(reply));
  switch (command) {
    case Command::duplicatesStart:
      return duplicatesStart(request, std::move(reply));
    case Command::duplicatesStatus:
      return duplicatesStatus(request, std::move(reply));
    case Command::duplicatesResults:
      return duplicatesResults(request, std::move(reply));
    case Command::duplicatesCancel:
      return duplicatesCancel(request, std::move(reply));
    case Command::diagnosticsExport:
      return diagnosticsExport(request, std::move(reply));
    case Command::updatesStatus:
      return updatesStatus(request, std::move(reply));
    case Command::queryExecute:
      // The one handler that also receives the token: an evaluation runs on a worker and can be
      // asked to stop midway, which the wrapped reply alone could not do.
      return queryExecute(request, std::move(cancelled), std::move(reply));
    case Command::analyticsStatus:
    case Command::analyticsInspect:
    case Command::analyticsEnable:
    case Command::analyticsDisable:
    case Command::analyticsClearLocalHistory:
      return analyticsCommand(command, request, std::move(reply));
    case Command::status:
      return status(request, std::move(reply));
    case Command::volumesList:  // never refused: the dispatcher lets no diagnostics option through
      return listStatuses(request, std::move(reply));
    case Command::scansList:
      return scansList(request, std::move(reply));
    case Command::watchPerformance:
      return watchPerformance(request, std::move(reply));
    case Command::scanStart:
      return scanStart(request, std::move(reply));
    case Command::scanAbort:
      return scanAbort(request, std::move(reply));
    // Starting Watch, stopping it and opening a viewer differ only in the coordinator method, so
    // that method is handed to rootAction as a member pointer.
    case Command::watchStart:
      return rootAction(&AppCoordinator::cliStartWatch, request, std::move(reply));
    case Command::watchStop:
      return rootAction(&AppCoordinator::cliStopWatch, request, std::move(reply));
    case Command::viewerOpen:
      // Checked before rootAction, so without windows the coordinator is not asked and the refusal
      // is the same whether or not the root exists.
      if (!dependencies_.viewerWindows) {
        return unavailable(command, request, std::move(reply));
      }
      return rootAction(&AppCoordinator::cliOpenViewer, request, std::move(reply));
    case Command::viewerDiagnostics:
      return viewerDiagnostics(request, std::move(reply));
    case Command::rescan:
      return rescan(request, std::move(reply));
    case Command::refreshRateGet:
      return settingsReply(request, "ok", std::move(reply));
    case Command::refreshRateSet:
      return refreshRateSet(request, std::move(reply));
    case Command::safeModeGet:
      return settingsReply(request, "safe_mode_status", std::move(reply));
    case Command::safeModeSet:
      return safeModeSet(request, std::move(reply));
    case Command::safeModeCheck:
      return safeModeCheck(request, std::move(reply));
  }
}

// Code, message and remediation pass through refusal; the paths are added afterwards. Among the
// callers here only scanAbort measures a duration; the rest pass nullopt, which leaves that field
// empty.
QuorrelCLIResponse QuorrelCLICommandHandlers::rejectionResponse(std::string requestID,
                                                                const CLIVolumeActionRejection& rejection,
                                                                std::optional<double> durationMilliseconds) {
  QuorrelCLIResponse response = refusal(requestID, rejection.code, rejection.message, rejection.remediation);
  response.requestedRootPath = rejection.requestedRootPath;
  response.candidateRootPath = rejection.candidateRootPath;
  response.operationDurationMilliseconds = durationMilliseconds;
  return response;
}

// Second half of a root action, called from the coordinator's callback, so the status is requested
// only after the action was answered. For example, a scan start without a rejection leads to a
// status request for that root and an ok reply with code "accepted"; with a rejection, no status
// is requested.
void QuorrelCLICommandHandlers::volumeActionResponse(const QuorrelCLIRequest& request,
                                                     AppCoordinator::Rejection rejection,
                                                     std::optional<double> durationMilliseconds,
                                                     QuorrelCLIReply reply) {
  if (rejection) {
    reply(rejectionResponse(request.requestID, *rejection, durationMilliseconds));
    return;
  }
  // Asks without diagnostics, so the reply to an action does not depend on the setting that
  // listStatuses checks. The request ID is copied because the request is only a reference and may
  // be gone when the callback runs.
  dependencies_.coordinator->cliVolumeStatuses(
      request.rootPath, false, false,
      [requestID = request.requestID, durationMilliseconds,
       reply = std::move(reply)](std::vector<QuorrelCLIVolumeStatus> statuses) mutable {
        QuorrelCLIResponse response = answer(requestID, true, "accepted");
        response.volumes = std::move(statuses);
        response.operationDurationMilliseconds = durationMilliseconds;
        reply(std::move(response));
      });
}

// With a root, the order is resolution first, then the diagnostics check in listStatuses. A
// request with both an unresolvable root and disabled diagnostics is therefore refused for its
// root.
void QuorrelCLICommandHandlers::status(const QuorrelCLIRequest& request, QuorrelCLIReply reply) {
  if (!request.rootPath) {
    return listStatuses(request, std::move(reply));
  }
  // The root must resolve before anything else is said about it.
  onResolvedRoot(*request.rootPath, request.requestID, std::move(reply),
                 [request](QuorrelCLICommandHandlers& self, const VolumeInfo&, QuorrelCLIReply resolvedReply) {
                   // The resolved volume is not used: listStatuses passes on the root path as the
                   // request spelled it.
                   self.listStatuses(request, std::move(resolvedReply));
                 });
}

void QuorrelCLICommandHandlers::onResolvedRoot(const std::string& rootPath, std::string requestID,
                                               QuorrelCLIReply reply, ResolvedRoot then) {
  dependencies_.coordinator->resolveCLIScanRoot(
      rootPath, [weak = weak_from_this(), requestID = std::move(requestID), reply = std::move(reply),
                 then = std::move(then)](AppCoordinator::RootResolution resolved) mutable {
        // The locked pointer keeps the object alive while `then` runs. A continuation that itself
        // waits for a callback must take its own weak pointer, since the reference it receives is
        // good only for this call.
        const auto self = weak.lock();
        if (!self) {
          return;
        }
        if (!resolved) {
          reply(rejectionResponse(requestID, resolved.error(), std::nullopt));
          return;
        }
        then(*self, *resolved, std::move(reply));
      });
}

void QuorrelCLICommandHandlers::listStatuses(const QuorrelCLIRequest& request, QuorrelCLIReply reply) {
  const bool diagnostics = request.includeDiagnostics.value_or(false);
  // The setting matters only when diagnostics are asked for. A missing includeDiagnostics counts
  // as false, so a plain listing is answered with the setting off too.
  if (diagnostics && !diagnosticsEnabled()) {
    reply(refusal(request.requestID, "diagnostics_disabled",
                  "Performance diagnostics are disabled in Quorrel Settings.", std::string(diagnosticsRemediation)));
    return;
  }
  dependencies_.coordinator->cliVolumeStatuses(
      request.rootPath, false, diagnostics,
      [requestID = request.requestID, reply = std::move(reply)](std::vector<QuorrelCLIVolumeStatus> statuses) mutable {
        QuorrelCLIResponse response = answer(requestID, true, "ok");
        response.volumes = std::move(statuses);
        reply(std::move(response));
      });
}

// Needs no callback and no weak pointer: performanceDiagnostics returns its list directly, so the
// reply is sent before this method returns.
void QuorrelCLICommandHandlers::scansList(const QuorrelCLIRequest& request, QuorrelCLIReply reply) {
  QuorrelCLIResponse response = answer(request.requestID, true, "ok");
  response.scans = dependencies_.coordinator->performanceDiagnostics(false);
  reply(std::move(response));
}

void QuorrelCLICommandHandlers::watchPerformance(const QuorrelCLIRequest& request, QuorrelCLIReply reply) {
  // Every watched root, whatever root the request names.
  dependencies_.coordinator->cliVolumeStatuses(
      std::nullopt, true, false,
      [requestID = request.requestID, reply = std::move(reply)](std::vector<QuorrelCLIVolumeStatus> statuses) mutable {
        QuorrelCLIResponse response = answer(requestID, true, "ok");
        // Filtering here keeps unwatched volumes out whatever the coordinator lists. The order is
        // kept, and with nothing watched the reply is still ok.
        std::ranges::copy_if(statuses, std::back_inserter(response.volumes), &QuorrelCLIVolumeStatus::isWatching);
        reply(std::move(response));
      });
}

// Without windows the scan still starts even if the request asks for a viewer; viewerOpen is
// refused in the same situation.
void QuorrelCLICommandHandlers::scanStart(const QuorrelCLIRequest& request, QuorrelCLIReply reply) {
  // Watch only when asked for; the viewer unless declined or there are no windows.
  const bool openViewer = request.openViewer.value_or(true) && dependencies_.viewerWindows;
  // The lambda copies the whole request, because the caller's reference need not outlive the wait
  // and volumeActionResponse reads both the request ID and the root path.
  dependencies_.coordinator->cliStartScan(
      *request.rootPath, request.watch.value_or(false), openViewer,
      [weak = weak_from_this(), request, reply = std::move(reply)](AppCoordinator::Rejection rejection) mutable {
        if (const auto self = weak.lock()) {
          self->volumeActionResponse(request, std::move(rejection), std::nullopt, std::move(reply));
        }
      });
}

void QuorrelCLICommandHandlers::scanAbort(const QuorrelCLIRequest& request, QuorrelCLIReply reply) {
  // Read before the coordinator is called, so the measured time includes the wait until its
  // callback runs.
  const Clock::TimePoint start = dependencies_.clock->now();
  dependencies_.coordinator->cliAbortScan(
      *request.rootPath,
      [weak = weak_from_this(), request, start, reply = std::move(reply)](AppCoordinator::Rejection rejection) mutable {
        const auto self = weak.lock();
        if (!self) {
          return;
        }
        // Computed before volumeActionResponse asks for the status, so that second round trip is
        // not counted. A start at 10.000 s and a callback at 10.250 s give 250.0, for a rejected
        // abort as well.
        const double milliseconds =
            std::chrono::duration<double, std::milli>(self->dependencies_.clock->now() - start).count();
        self->volumeActionResponse(request, std::move(rejection), milliseconds, std::move(reply));
      });
}

// Serves coordinator methods that take just a root path and a rejection callback. scanStart passes
// two more arguments and scanAbort measures time, so they make their own calls.
void QuorrelCLICommandHandlers::rootAction(RootAction action, const QuorrelCLIRequest& request, QuorrelCLIReply reply) {
  ((*dependencies_.coordinator).*action)(
      *request.rootPath,
      [weak = weak_from_this(), request, reply = std::move(reply)](AppCoordinator::Rejection rejection) mutable {
        if (const auto self = weak.lock()) {
          self->volumeActionResponse(request, std::move(rejection), std::nullopt, std::move(reply));
        }
      });
}

void QuorrelCLICommandHandlers::rescan(const QuorrelCLIRequest& request, QuorrelCLIReply reply) {
  // Guards the dereferences of rescanPath below, the one inside the callback included. rootPath is
  // optional here and goes to the coordinator as it is.
  if (!request.rescanPath || request.rescanPath->empty()) {
    reply(refusal(request.requestID, "missing_rescan_path", "rescanPath is required for rescan"));
    return;
  }
  // Captures no weak pointer, since the callback uses only static methods and its own copy of the
  // request.
  dependencies_.coordinator->cliRescan(
      *request.rescanPath, request.rootPath,
      [request, reply = std::move(reply)](AppCoordinator::RescanAnswer rescanned) mutable {
        // Failure comes in two forms: an error holds a rejection, while a value holds an outcome
        // that may itself be a refusal. The comparison below relies on the declaration order of
        // RescanOutcome, so an accepted outcome must stand before rejectedExcluded or it would be
        // reported as not ok.
        if (!rescanned) {
          reply(rejectionResponse(request.requestID, rescanned.error(), std::nullopt));
          return;
        }
        // Only the three refusals of the actor are not ok, and only they say what to do.
        const bool accepted = *rescanned < RescanOutcome::rejectedExcluded;
        RescanOutcomeText text = rescanOutcomeText(*rescanned, *request.rescanPath);
        // The code is the raw value of the outcome, not the "accepted" of other root actions, so a
        // script can tell a queued rescan from a started one.
        QuorrelCLIResponse response = answer(request.requestID, accepted, std::string(rawValue(*rescanned)));
        response.message = std::move(text.message);
        response.remediation = std::move(text.remediation);
        response.requestedRootPath = request.rootPath;
        reply(std::move(response));
      });
}

bool QuorrelCLICommandHandlers::diagnosticsEnabled() {
  return SettingsStore::debugDiagnosticsEnabled(*PreferenceSession::defaults());
}

// Callbacks call this when their result is in, not earlier, so the settings in the reply are the
// ones in force after the wait.
QuorrelCLIResponse QuorrelCLICommandHandlers::answer(const std::string& requestID, bool ok, std::string code) {
  return QuorrelCLIReplies::reply(requestID, ok, std::move(code), QuorrelCLIFastState::current(), {});
}

QuorrelCLIResponse QuorrelCLICommandHandlers::success(const std::string& requestID, std::string code) {
  QuorrelCLIResponse response = answer(requestID, true, std::move(code));
  // answer fills in the refresh rate from the fast state, so it has to be cleared after that call.
  response.refreshRate.reset();
  return response;
}

// Builds on answer, not on success, so a refusal keeps the refresh rate even for commands whose
// successes leave it out.
QuorrelCLIResponse QuorrelCLICommandHandlers::refusal(const std::string& requestID, std::string code,
                                                      std::string message, std::optional<std::string> remediation) {
  QuorrelCLIResponse response = answer(requestID, false, std::move(code));
  response.message = std::move(message);
  response.remediation = std::move(remediation);
  return response;
}

// The raw value of the command goes into the message, so one text serves different viewer
// commands.
void QuorrelCLICommandHandlers::unavailable(Command command, const QuorrelCLIRequest& request,
                                            QuorrelCLIReply reply) const {
  reply(refusal(request.requestID, std::string(unavailableCode),
                "`" + std::string(rawValue(command)) + "` needs Quorrel's windows, and this Quorrel shows none."));
}

}  // namespace quorrel
