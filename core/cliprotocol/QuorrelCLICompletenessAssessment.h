#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/coverage/CompletenessAssessment.h"
#include "core/coverage/CompletenessReason.h"
#include "core/coverage/CompletenessScope.h"
#include "core/coverage/CompletenessState.h"
#include "core/coverage/CompletenessSubject.h"

namespace quorrel {

// One completeness assessment as the command-line service sends it: the core assessment with its
// binding spelled out field by field and the root identity as its opaque text.
struct QuorrelCLICompletenessAssessment {
  std::int64_t schemaVersion = 1;
  std::string rootIdentity;
  CompletenessScope scope = CompletenessScope::wholeRoot;
  std::uint64_t scanGeneration = 0;
  std::uint64_t publishedVersion = 0;
  CompletenessSubject subject = CompletenessSubject::treePathEnumeration;
  CompletenessState state = CompletenessState::complete;
  std::vector<CompletenessReason> reasons;  // in the core assessment's order (ascending raw value)

  // Never fails: a core assessment is valid by construction.
  static QuorrelCLICompletenessAssessment from(const CompletenessAssessment& assessment);

  friend bool operator==(const QuorrelCLICompletenessAssessment&, const QuorrelCLICompletenessAssessment&) = default;
};

}  // namespace quorrel
