#pragma once

#include <optional>

#include "Quorrel/access/VolumeInfo.h"
#include "core/cliprotocol/QuorrelCLICompletenessReport.h"
#include "core/volume/records/VolumeActorScanStatus.h"
#include "core/coverage/VolumeCompletenessBindingEvidence.h"

namespace quorrel {

// The completeness report every volume status of the command-line service carries: subject by
// subject, how complete the figures of the volume's last published version are, and why.
//
// Bound to the version the evidence names, and absent (completeness unknown, never "complete")
// when there is no evidence, the evidence and the status name different versions, or nothing
// could be assessed. Up to six subjects: the tree of paths and the allocated bytes it sums (from
// the coverage snapshot, else from how far the scan got, and never complete while live updates
// are paused), optional metadata (only with
// coverage), analysis eligibility, and physical capacity and snapshot attribution (always
// unavailable: the index cannot tell them). A subject whose assessment breaks a rule is left out.
std::optional<QuorrelCLICompletenessReport> cliCompletenessReport(
    const VolumeInfo& volume, const VolumeActorScanStatus& scanStatus,
    const std::optional<VolumeCompletenessBindingEvidence>& evidence);

}  // namespace quorrel
