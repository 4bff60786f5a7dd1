#pragma once

#include <cstdint>

#include "core/analysis/duplicates/records/DuplicateAnalysisIssueCode.h"

namespace quorrel {

struct DuplicateAnalysisIssue {
  DuplicateAnalysisIssueCode code = DuplicateAnalysisIssueCode::metadataUnreadable;
  std::int64_t count = 1;  // at least 1; saturates at Int64's largest value

  friend bool operator==(const DuplicateAnalysisIssue&, const DuplicateAnalysisIssue&) = default;
};

}  // namespace quorrel
