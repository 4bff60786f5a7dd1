/*
 * Pins the exact code, texts and paths of the refusals the command line can receive for a volume
 * action. A table holds one built rejection per row beside the parts it should consist of, and a
 * loop compares them as whole values. The second test covers the edges of path trimming and the
 * difference between an absent and an empty remediation.
 */
#include "Quorrel/coordinator/CLIVolumeActionRejection.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorrel {
namespace {

using Rejection = CLIVolumeActionRejection;

// A built rejection and the parts expected in it. The requested path has no field here because
// every row expects the same trimmed one.
struct RejectionRow {
  Rejection actual;
  const char* code;
  std::string message;
  std::optional<std::string> remediation;
  std::optional<std::string> candidateRootPath;
};

// Every refusal, requested as "/Volumes/Data//" and, where a root was matched, matched as
// "/Volumes/Data/": both paths come back trimmed, and a remediation quotes the root as given.
TEST(CLIVolumeActionRejectionTest, EachRefusalCarriesItsCodeTextsAndTrimmedPaths) {
  // The two inputs end in different numbers of slashes, so a remediation that quoted the request
  // instead of the matched root would show "//" and fail.
  const std::string_view requested = "/Volumes/Data//";
  const std::string_view root = "/Volumes/Data/";
  const std::string trimmed = "/Volumes/Data";
  // A code can stand for several refusals: "watch_unavailable" appears in four rows with different
  // messages. The two "scan_unavailable" rows about a missing active scan even share their message
  // and differ in the remediation. Rows with no matched root expect no candidate path. The paused
  // scan comes twice, since an observed item adds a sentence to the message and leaves the
  // remediation as it is.
  const std::vector<RejectionRow> rows = {
      {Rejection::rootAccessUnavailable(requested), "root_access_unavailable",
       "Quorrel can no longer access this authorized location. Re-authorize it and try again.",
       "Re-authorize this exact folder or volume, then retry.", std::nullopt},
      {Rejection::scanRootNotDirectory(requested), "scan_root_not_directory",
       "The requested scan root is not a directory.", std::nullopt, std::nullopt},
      {Rejection::scanRootNotFound(requested), "scan_root_not_found",
       "No existing directory or active Quorrel scan has that exact root path.",
       "Use `quorrel volumes --json` or `quorrel scans --json` to discover known exact roots.", std::nullopt},
      {Rejection::authorizedScanRootNotFound(requested), "scan_root_not_found",
       "No authorized Quorrel scan root has that exact path.",
       "Choose and authorize the directory in Quorrel, then retry the exact path.", std::nullopt},
      {Rejection::rootAuthorizationRequired(requested), "root_authorization_required",
       "That directory is not an authorized Quorrel scan root.",
       "Choose and authorize the directory in Quorrel, then retry the exact path.", std::nullopt},
      {Rejection::noActiveScan(requested, root), "scan_unavailable", "No active scan exists for that exact scan root.",
       std::nullopt, trimmed},
      {Rejection::scanAbortTimeout(requested, root), "scan_abort_timeout",
       "Quorrel requested cancellation, but the scanner did not stop before the safety deadline.",
       "Wait for the scan to finish cancelling, then check `quorrel status --root /Volumes/Data/ --json`.", trimmed},
      {Rejection::scanRecoveryActive(requested, root), "scan_recovery_active",
       "The initial scan is complete; Watch is currently running recovery enumeration.",
       "Use `quorrel watch stop /Volumes/Data/` to stop Watch and cancel its recovery work.", trimmed},
      {Rejection::noAbortableInitialScan(requested, root), "scan_unavailable",
       "No abortable initial scan exists for that exact volume root.", std::nullopt, trimmed},
      {Rejection::watchUnsupported(requested, root), "watch_unsupported",
       "That volume does not support live filesystem events.", std::nullopt, trimmed},
      {Rejection::noLiveWatch(requested, root), "watch_unavailable", "No live watch exists for that exact volume root.",
       std::nullopt, trimmed},
      {Rejection::liveUpdatesAlreadyStopped(requested, root), "watch_unavailable",
       "Live updates are already stopped for that exact volume root.", std::nullopt, trimmed},
      {Rejection::rescanScanNotFound(requested, std::nullopt), "rescan_scan_not_found",
       "No active Quorrel scan contains that path.",
       "Use `quorrel volumes --json` to discover the exact roots Quorrel holds a scan of: those with a `scanState`.", std::nullopt},
      {Rejection::rescanScanUnavailable(requested, root), "scan_unavailable",
       "No active scan exists for that exact scan root.", "Start one with `quorrel scan start /Volumes/Data/`.",
       trimmed},
      {Rejection::scanPausedAfterRepeatedExit(requested, root, std::nullopt), "scan_paused_after_repeated_exit",
       "Quorrel paused this scan after repeated unexpected exits.",
       "Review Settings > Safety in Quorrel, then allow one attempt or clear the local evidence.", trimmed},
      {Rejection::scanPausedAfterRepeatedExit(requested, root, "/Volumes/Data/big.iso"),
       "scan_paused_after_repeated_exit",
       "Quorrel paused this scan after repeated unexpected exits. Last observed item: /Volumes/Data/big.iso.",
       "Review Settings > Safety in Quorrel, then allow one attempt or clear the local evidence.", trimmed},
      {Rejection::scanAuthorizationUnavailable(requested, std::nullopt), "scan_authorization_unavailable",
       "Quorrel could not acquire access to that exact scan root.", "Re-authorize the root in Quorrel, then retry.",
       std::nullopt},
      {Rejection::watchResumeUnavailable(requested, root), "watch_unavailable",
       "Live updates could not be resumed for that exact volume root.",
       "Check the scan status and root authorization, then retry.", trimmed},
      {Rejection::watchStartUnavailable(requested, root), "watch_unavailable",
       "Live updates could not be started for that exact volume root.", "Check the root authorization, then retry.",
       trimmed},
  };
  for (const RejectionRow& row : rows) {
    SCOPED_TRACE(row.code);
    // Comparing the complete value catches a wrong field as well as a candidate path or
    // remediation that should be absent.
    EXPECT_EQ(row.actual, (Rejection{.code = row.code,
                                     .message = row.message,
                                     .remediation = row.remediation,
                                     .requestedRootPath = trimmed,
                                     .candidateRootPath = row.candidateRootPath}));
  }
}

TEST(CLIVolumeActionRejectionTest, PathsAreTrimmedOnlyOfTrailingSlashesAndAnAbsentRemediationIsNotAnEmptyOne) {
  // The root is the exception to trimming: its last slash stays, so "///" becomes "/" and not an
  // empty path. An empty input stays empty and does not turn into the root.
  EXPECT_EQ(Rejection::scanRootNotDirectory("/").requestedRootPath, "/");
  EXPECT_EQ(Rejection::scanRootNotDirectory("///").requestedRootPath, "/");
  EXPECT_EQ(Rejection::scanRootNotDirectory("").requestedRootPath, "");
  EXPECT_EQ(Rejection::scanRootNotDirectory("a/").requestedRootPath, "a");
  // Trimming is purely textual: the slash at the end goes, but "." and ".." are not resolved.
  EXPECT_EQ(Rejection::scanRootNotDirectory("/a/./b/../").requestedRootPath, "/a/./b/..");

  // The two differ in nothing but the remediation, no value against an empty text, and must
  // compare unequal, so that "nothing to suggest" stays distinct.
  const Rejection absent = Rejection::make("x", "y", std::nullopt, "/a", std::nullopt);
  const Rejection empty = Rejection::make("x", "y", "", "/a", std::nullopt);
  EXPECT_NE(absent, empty);
  // A candidate path counts in the comparison even when it equals the requested one.
  EXPECT_NE(absent, Rejection::make("x", "y", std::nullopt, "/a", "/a"));
  // `make` trims by itself: "/a//" and "/a" give equal rejections, so the named refusals need not
  // trim first.
  EXPECT_EQ(absent, Rejection::make("x", "y", std::nullopt, "/a//", std::nullopt));
}

}  // namespace
}  // namespace quorrel
