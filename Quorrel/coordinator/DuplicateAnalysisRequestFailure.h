#pragma once

#include <string>

namespace quorrel {

// Why a duplicate analysis was not started: a stable snake_case code, a sentence and what to do
// next. The command-line service sends the three texts unchanged.
struct DuplicateAnalysisRequestFailure {
  std::string code;
  std::string message;
  std::string remediation;

  static DuplicateAnalysisRequestFailure scanNotFound() {
    return {"duplicate_scan_not_found", "No active Quorrel scan has that exact root path.",
            "Use Quorrel to scan this exact volume or directory, then retry."};
  }
  // Cancelled, shutting down, or an authorisation changed while the roots were prepared.
  static DuplicateAnalysisRequestFailure locationsChanged() {
    return {"root_access_unavailable", "The selected locations changed while preparing duplicate analysis.",
            "Review the selected folders or volumes, then start analysis again."};
  }
  static DuplicateAnalysisRequestFailure accessUnavailable() {
    return {"root_access_unavailable",
            "Quorrel can no longer access this authorized location. Re-authorize it and try again.",
            "Re-authorize this exact folder or volume, then retry."};
  }
  static DuplicateAnalysisRequestFailure noRoots() {
    return {"duplicate_no_roots", "Select at least one volume to search for duplicates.",
            "Add a volume to the search, then retry."};
  }
  static DuplicateAnalysisRequestFailure noRootsReady() {
    return {"duplicate_no_roots_ready", "None of the selected volumes are ready for duplicate analysis.",
            "Make sure at least one selected volume has a completed scan, then retry."};
  }

  friend bool operator==(const DuplicateAnalysisRequestFailure&, const DuplicateAnalysisRequestFailure&) = default;
};

}  // namespace quorrel
