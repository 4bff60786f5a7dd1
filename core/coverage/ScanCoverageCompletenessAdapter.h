#pragma once

#include <expected>

#include "core/coverage/CompletenessAssessment.h"
#include "core/coverage/CompletenessBoundEvidence.h"
#include "core/coverage/CompletenessPackageTraversalPolicy.h"
#include "core/coverage/CompletenessScanLifecycle.h"
#include "core/coverage/ScanCoverageSnapshot.h"

namespace quorrel {

// Qualifies the tree of paths of a publication from its coverage snapshot.
struct ScanCoverageCompletenessAdapter {
  // "tree_path_enumeration" under `binding`: partial with every reason the snapshot and the scan's
  // lifecycle give (unreadable items, exclusions, boundaries, package policy, a scan in progress,
  // aborted or failed), complete with none. Evidence of another binding is bindingMismatch; a
  // snapshot of another published version is publishedVersionMismatch.
  static std::expected<CompletenessAssessment, CompletenessAssessmentError> treePathEnumerationAssessment(
      const CompletenessBoundEvidence<ScanCoverageSnapshot>& evidence, const CompletenessBinding& binding,
      CompletenessScanLifecycle scanLifecycle, CompletenessPackageTraversalPolicy packageTraversalPolicy);
};

}  // namespace quorrel
