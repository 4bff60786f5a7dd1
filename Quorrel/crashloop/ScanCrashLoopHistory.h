#pragma once

#include <vector>

#include "Quorrel/crashloop/ScanCrashLoopConfiguration.h"
#include "Quorrel/crashloop/ScanCrashLoopIncident.h"
#include "Quorrel/crashloop/ScanCrashLoopPersistedState.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// The rules by which the crash history changes with time, apart from the store that keeps it.

// Oldest first (ties by the id's text), keeping at most the newest maximumIncidentCount.
void sortAndCapScanCrashLoopIncidents(std::vector<ScanCrashLoopIncident>& incidents,
                                      const ScanCrashLoopConfiguration& configuration);

// Drops incidents observed before the detection window (one exactly at its edge stays), moves
// incidents dated in the future to `now`, then sorts and caps.
void pruneScanCrashLoopIncidents(std::vector<ScanCrashLoopIncident>& incidents, Timestamp now,
                                 const ScanCrashLoopConfiguration& configuration);

// Turns the open attempts of a current session that ended without a termination intent into
// incidents: one per location, from its attempt observed last, all of that session's cohort.
// A location already recorded for that session is skipped.
void recordInterruptedScanCrashLoopAttempts(ScanCrashLoopPersistedState& state, Timestamp now,
                                            const ScanCrashLoopConfiguration& configuration);

}  // namespace quorrel
