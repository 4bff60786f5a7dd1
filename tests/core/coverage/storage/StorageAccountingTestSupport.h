/*
 * Builds accounting inputs for tests from a short list of figures, with a complete scan as the
 * default, and pulls the codes out of evidence lists for comparison.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/coverage/storage/StorageAccountingInput.h"
#include "core/coverage/storage/StorageAccountingResult.h"

namespace quorrel::testing {

// The facts of a complete whole-volume scan that skipped nothing and met no boundary.
inline StorageAccountingScanCoverageFacts cleanWholeVolumeScan() {
  return {StorageAccountingScanScope::wholeVolume, ScanCoverageOutcome::complete, 0, 0, 0, 0, 0};
}

struct Figures {
  // Order matters, since callers fill these by position. Figures left off the end stay empty, so
  // {} gives an input without figures.
  std::optional<std::int64_t> total, basic, important, opportunistic, indexed;
};

inline StorageAccountingInput accountingInput(const Figures& figures,
                                              StorageAccountingScanCoverageFacts facts = cleanWholeVolumeScan()) {
  return {figures.total, figures.basic, figures.important, figures.opportunistic, figures.indexed, facts};
}

inline std::vector<std::string> codesOf(const std::vector<StorageAccountingEvidence>& evidence) {
  // Order and repeats are kept as in the evidence.
  std::vector<std::string> codes;
  for (const StorageAccountingEvidence& line : evidence) {
    codes.push_back(line.code);
  }
  return codes;
}

}  // namespace quorrel::testing
