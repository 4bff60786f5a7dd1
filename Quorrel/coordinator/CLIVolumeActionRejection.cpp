/*
 * Turns each refusal into a finished value: a maker picks fixed texts, inserts a path or item
 * where the wording needs one, and hands everything to `make`, which trims the paths and fills the
 * fields. Nothing here keeps state or checks whether the refusal applies, so the caller must
 * already have decided that. Several makers share one code on purpose of wording only, so a reader
 * that branches on the code sees fewer cases than there are makers, and the message or remediation
 * tells the rest apart.
 */
#include "Quorrel/coordinator/CLIVolumeActionRejection.h"

#include <utility>

#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

using Rejection = CLIVolumeActionRejection;

// Copies a view into an owning string. The conversion has to be spelled out because `std::string`
// does not convert implicitly from a view, and the copy lets a rejection outlive the path it was
// made from.
std::string text(std::string_view part) { return std::string(part); }

}  // namespace

// An absent candidate stays absent instead of becoming an empty string, so "no root matched"
// remains distinguishable. For example, a request for "/Volumes/Data/" is stored as
// "/Volumes/Data".
Rejection Rejection::make(std::string code, std::string message, std::optional<std::string> remediation,
                          std::string_view requestedRootPath, std::optional<std::string_view> candidateRootPath) {
  // Designated initialisers must follow the order in which the struct declares its fields, so
  // reordering the fields there means reordering them here.
  return Rejection{
      .code = std::move(code),
      .message = std::move(message),
      .remediation = std::move(remediation),
      .requestedRootPath = text(trimmingTrailingSlashes(requestedRootPath)),
      .candidateRootPath =
          candidateRootPath ? std::optional(text(trimmingTrailingSlashes(*candidateRootPath))) : std::nullopt,
  };
}

Rejection Rejection::rootAccessUnavailable(std::string_view requestedRootPath) {
  return make("root_access_unavailable",
              "Quorrel can no longer access this authorized location. Re-authorize it and try again.",
              "Re-authorize this exact folder or volume, then retry.", requestedRootPath, std::nullopt);
}

Rejection Rejection::scanRootNotDirectory(std::string_view requestedRootPath) {
  return make("scan_root_not_directory", "The requested scan root is not a directory.", std::nullopt,
              requestedRootPath, std::nullopt);
}

// Shares its code with `authorizedScanRootNotFound`; only the message and the remediation differ.
Rejection Rejection::scanRootNotFound(std::string_view requestedRootPath) {
  return make("scan_root_not_found", "No existing directory or active Quorrel scan has that exact root path.",
              "Use `quorrel volumes --json` or `quorrel scans --json` to discover known exact roots.",
              requestedRootPath, std::nullopt);
}

Rejection Rejection::authorizedScanRootNotFound(std::string_view requestedRootPath) {
  return make("scan_root_not_found", "No authorized Quorrel scan root has that exact path.",
              "Choose and authorize the directory in Quorrel, then retry the exact path.", requestedRootPath,
              std::nullopt);
}

// Gives the same advice as `authorizedScanRootNotFound` under another code, which lets a client
// tell an existing directory without authorization from a path that is no directory.
Rejection Rejection::rootAuthorizationRequired(std::string_view requestedRootPath) {
  return make("root_authorization_required", "That directory is not an authorized Quorrel scan root.",
              "Choose and authorize the directory in Quorrel, then retry the exact path.", requestedRootPath,
              std::nullopt);
}

// The code "scan_unavailable" also comes from `noAbortableInitialScan` and
// `rescanScanUnavailable`. This maker offers no remediation.
Rejection Rejection::noActiveScan(std::string_view requestedRootPath, std::string_view rootPath) {
  return make("scan_unavailable", "No active scan exists for that exact scan root.", std::nullopt, requestedRootPath,
              rootPath);
}

// The suggested command uses `rootPath` untrimmed, while the stored candidate is trimmed. With
// "/Volumes/Data" the advice names `quorrel status --root /Volumes/Data --json`.
Rejection Rejection::scanAbortTimeout(std::string_view requestedRootPath, std::string_view rootPath) {
  return make("scan_abort_timeout",
              "Quorrel requested cancellation, but the scanner did not stop before the safety deadline.",
              "Wait for the scan to finish cancelling, then check `quorrel status --root " + text(rootPath) +
                  " --json`.",
              requestedRootPath, rootPath);
}

// Has a code of its own because the remedy differs from the other abort refusals: the running work
// belongs to Watch, so the advice is to stop Watch.
Rejection Rejection::scanRecoveryActive(std::string_view requestedRootPath, std::string_view rootPath) {
  return make("scan_recovery_active", "The initial scan is complete; Watch is currently running recovery enumeration.",
              "Use `quorrel watch stop " + text(rootPath) + "` to stop Watch and cancel its recovery work.",
              requestedRootPath, rootPath);
}

Rejection Rejection::noAbortableInitialScan(std::string_view requestedRootPath, std::string_view rootPath) {
  return make("scan_unavailable", "No abortable initial scan exists for that exact volume root.", std::nullopt,
              requestedRootPath, rootPath);
}

Rejection Rejection::watchUnsupported(std::string_view requestedRootPath, std::string_view rootPath) {
  return make("watch_unsupported", "That volume does not support live filesystem events.", std::nullopt,
              requestedRootPath, rootPath);
}

// "watch_unavailable" is shared by four makers. This one and `liveUpdatesAlreadyStopped` carry no
// remediation, whereas the resume and start failures do.
Rejection Rejection::noLiveWatch(std::string_view requestedRootPath, std::string_view rootPath) {
  return make("watch_unavailable", "No live watch exists for that exact volume root.", std::nullopt,
              requestedRootPath, rootPath);
}

Rejection Rejection::liveUpdatesAlreadyStopped(std::string_view requestedRootPath, std::string_view rootPath) {
  return make("watch_unavailable", "Live updates are already stopped for that exact volume root.", std::nullopt,
              requestedRootPath, rootPath);
}

// The root is optional here because the requested path may lie in no known root; the candidate
// field is then absent.
Rejection Rejection::rescanScanNotFound(std::string_view requestedRootPath, std::optional<std::string_view> rootPath) {
  return make("rescan_scan_not_found", "No active Quorrel scan contains that path.",
              "Use `quorrel volumes --json` to discover the exact roots Quorrel holds a scan of: those with a `scanState`.", requestedRootPath,
              rootPath);
}

// Code and message equal those of `noActiveScan`; the difference is the added remediation, which
// for "/Volumes/Data" suggests `quorrel scan start /Volumes/Data`.
Rejection Rejection::rescanScanUnavailable(std::string_view requestedRootPath, std::string_view rootPath) {
  return make("scan_unavailable", "No active scan exists for that exact scan root.",
              "Start one with `quorrel scan start " + text(rootPath) + "`.", requestedRootPath, rootPath);
}

// The last observed item is kept nowhere but in the message, so that text varies between refusals
// and the code is the stable thing to match. With the item "/a/b" the message ends in "Last
// observed item: /a/b."
Rejection Rejection::scanPausedAfterRepeatedExit(std::string_view requestedRootPath,
                                                 std::optional<std::string_view> rootPath,
                                                 std::optional<std::string_view> lastObservedItem) {
  std::string message = "Quorrel paused this scan after repeated unexpected exits.";
  if (lastObservedItem) {
    message += " Last observed item: " + text(*lastObservedItem) + ".";
  }
  return make("scan_paused_after_repeated_exit", std::move(message),
              "Review Settings > Safety in Quorrel, then allow one attempt or clear the local evidence.",
              requestedRootPath, rootPath);
}

// Unlike `rootAccessUnavailable`, this can name the matched root, when the caller has one.
Rejection Rejection::scanAuthorizationUnavailable(std::string_view requestedRootPath,
                                                  std::optional<std::string_view> rootPath) {
  return make("scan_authorization_unavailable", "Quorrel could not acquire access to that exact scan root.",
              "Re-authorize the root in Quorrel, then retry.", requestedRootPath, rootPath);
}

// Differs from `watchStartUnavailable` in its message and in advising a look at the scan status as
// well.
Rejection Rejection::watchResumeUnavailable(std::string_view requestedRootPath, std::string_view rootPath) {
  return make("watch_unavailable", "Live updates could not be resumed for that exact volume root.",
              "Check the scan status and root authorization, then retry.", requestedRootPath, rootPath);
}

Rejection Rejection::watchStartUnavailable(std::string_view requestedRootPath, std::string_view rootPath) {
  return make("watch_unavailable", "Live updates could not be started for that exact volume root.",
              "Check the root authorization, then retry.", requestedRootPath, rootPath);
}

}  // namespace quorrel
