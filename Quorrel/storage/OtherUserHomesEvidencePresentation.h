#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/coverage/ScanAccessCheckObservation.h"
#include "core/coverage/ScanCoverageOutcome.h"
#include "core/coverage/records/ScanUnreadableObservation.h"

namespace quorrel {

// Other users' home folders a scan could not measure: those it was denied while scanning, and
// those only the early access check found closed (ignored once the scan completed). A home is
// /home/<user>, /Users/<user>, /System/Volumes/Data/Users/<user> or /Volumes/<volume>/Users/<user>;
// the shared folder and the user's own home are never listed.
struct OtherUserHomesEvidencePresentation {
  std::vector<std::string> homePaths;                  // sorted
  std::vector<std::string> earlyAccessCheckHomePaths;  // sorted; the early check's alone

  // None when no other home is left unmeasured.
  static std::optional<OtherUserHomesEvidencePresentation> of(
      const std::vector<ScanAccessCheckObservation>& accessPreflightObservations,
      const std::vector<ScanUnreadableObservation>& unreadableObservations, ScanCoverageOutcome coverageOutcome,
      const std::string& currentUserHomePath);

  // "Quorrel could not fully measure 2 other user homes. …"
  std::string summary() const;

  friend bool operator==(const OtherUserHomesEvidencePresentation&, const OtherUserHomesEvidencePresentation&) = default;
};

}  // namespace quorrel
