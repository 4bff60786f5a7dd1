#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/coverage/storage/StorageAccountingEvidence.h"
#include "core/coverage/storage/StorageAccountingInput.h"
#include "core/coverage/storage/StorageAccountingResult.h"
#include "core/coverage/storage/StorageAccountingScanCoverageFacts.h"
#include "core/coverage/storage/StorageEnumerationCoverage.h"

namespace quorrel {

// Reconciles what a scan indexed with the capacities a volume reports. Pure functions over values:
// no file access, no state, any thread.
struct StorageAccountingCalculator {
  // Checks every figure (a negative one, or one above the total, is refused as a problem line; a
  // missing one is a caution line), estimates the purgeable space, computes the remainder that
  // nothing else explains when the figures fit the total, judges the scan's coverage and decides
  // consistency and completeness. Never fails; the remainder is never negative.
  static StorageAccountingResult calculate(const StorageAccountingInput& input);

  // The scan's scope, outcome, skipped-item and boundary lines, appended to `evidence` in that
  // order; answers how well the enumeration stands for the volume.
  static StorageEnumerationCoverage appendScanCoverageEvidence(const StorageAccountingScanCoverageFacts& facts,
                                                               std::vector<StorageAccountingEvidence>& evidence);

  // One count labelled `label` ("excluded", ...): a line unless it is present and zero, which is
  // also the only case that answers true.
  static bool appendCountEvidence(std::optional<std::int64_t> count, std::string_view label,
                                  std::vector<StorageAccountingEvidence>& evidence);

  // An information line when the scan stopped at one or more mount boundaries.
  static void appendMountBoundaryEvidence(std::optional<std::int64_t> mountBoundaryCount,
                                          std::vector<StorageAccountingEvidence>& evidence);
};

}  // namespace quorrel
