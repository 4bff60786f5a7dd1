#pragma once

#include <cstdint>
#include <vector>

#include "Quorrel/crashloop/ScanCrashLoopBlock.h"
#include "Quorrel/crashloop/ScanCrashLoopIncident.h"

namespace quorrel {

// The locations to pause: those whose incidents come from at least `threshold` distinct app
// sessions (a threshold below 2 counts as 2, since one crash is no loop), each with its evidence
// and the other locations scanned during its newest exit; newest evidence first, ties by key.
std::vector<ScanCrashLoopBlock> scanCrashLoopBlocks(const std::vector<ScanCrashLoopIncident>& incidents,
                                                    std::int64_t threshold);

}  // namespace quorrel
