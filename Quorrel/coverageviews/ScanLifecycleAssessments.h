#pragma once

#include <optional>

#include "core/coverage/CompletenessAssessment.h"
#include "core/coverage/CompletenessBinding.h"
#include "core/coverage/CompletenessScanLifecycle.h"
#include "core/coverage/ScanCoverageSnapshot.h"

namespace quorrel {

// The assessments of a scan's figures that every surface shows alike (the viewer's chips and the
// command line's report), built from the same evidence by the same rules.

// "tree_path_enumeration": from the coverage snapshot when there is one, else from how far the
// scan got; and, while live updates are paused (the watch stopped on its own), partial with
// "watch_degraded" too, for the tree misses what changed since. Nothing for a complete scan
// without coverage or paused updates, and nothing when the coverage is of another version.
std::optional<CompletenessAssessment> treePathEnumerationAssessment(const CompletenessBinding& binding,
                                                                    const std::optional<ScanCoverageSnapshot>& coverage,
                                                                    CompletenessScanLifecycle lifecycle,
                                                                    bool liveUpdatesPaused);

// "tree_path_enumeration" of a scan without a coverage snapshot: nothing for a complete scan;
// otherwise partial with the one reason "scan_in_progress", "scan_aborted" or "scan_failed".
std::optional<CompletenessAssessment> scanLifecycleTreePathAssessment(const CompletenessBinding& binding,
                                                                      CompletenessScanLifecycle lifecycle);

// "indexed_allocated_bytes", which is as complete as the tree of paths it sums: nothing without a
// tree-path assessment, complete when that is complete, else partial with "enumeration_incomplete".
std::optional<CompletenessAssessment> indexedAllocatedBytesAssessment(
    const CompletenessBinding& binding, const std::optional<CompletenessAssessment>& treePathAssessment);

}  // namespace quorrel
