#pragma once

#include <cstdint>

#include "core/analysis/duplicates/records/DuplicatePathObservation.h"

namespace quorrel {

// One physical object of a run's inventory: its first observation and how often the inventory met
// it (hard links), from 1 up, saturating at Int64's largest value.
struct AnalysisCandidate {
  DuplicatePathObservation observation;
  std::int64_t observedPathCount = 1;

  friend bool operator==(const AnalysisCandidate&, const AnalysisCandidate&) = default;
};

}  // namespace quorrel
