#pragma once

#include "core/scanner/ScanCompletion.h"
#include "core/scanner/ScanFailureCategory.h"

namespace quorrel {

// The end of a scan as the producer keeps it aside for the consumer: (completed, none),
// (cancelled, cancelled), or failed with the category of the failure.
struct ScanTerminalResult {
  ScanCompletion completion;
  ScanFailureCategory failureCategory = ScanFailureCategory::none;

  friend bool operator==(const ScanTerminalResult&, const ScanTerminalResult&) = default;
};

}  // namespace quorrel
