#pragma once

#include <optional>

#include "core/coverage/CompletenessAssessment.h"
#include "core/coverage/CompletenessBinding.h"
#include "core/coverage/CompletenessScanLifecycle.h"

namespace quorrel {

// Assessments of a scan's figures built from how far the scan got, for a scan that has no
// coverage snapshot to say more.

// "tree_path_enumeration": nothing for a complete scan; otherwise partial with the one reason
// "scan_in_progress", "scan_aborted" or "scan_failed".
std::optional<CompletenessAssessment> scanLifecycleTreePathAssessment(const CompletenessBinding& binding,
                                                                      CompletenessScanLifecycle lifecycle);

// "indexed_allocated_bytes", which is as complete as the tree of paths it sums: nothing without a
// tree-path assessment, complete when that is complete, else partial with "enumeration_incomplete".
std::optional<CompletenessAssessment> indexedAllocatedBytesAssessment(
    const CompletenessBinding& binding, const std::optional<CompletenessAssessment>& treePathAssessment);

}  // namespace quorrel
