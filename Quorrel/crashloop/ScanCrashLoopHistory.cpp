/*
 * Changes the incident list in place, in a state or vector that the caller owns. Interrupted
 * attempts of the session become incidents, pruning drops those too old and pulls future ones back
 * to now, and both use the same sort and cap. Recording reads the session but does not clear it,
 * so replacing it is left to the caller.
 */
#include "Quorrel/crashloop/ScanCrashLoopHistory.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <utility>

#include "Quorrel/crashloop/ScanCrashLoopTextCleaning.h"

namespace quorrel {
namespace {

// The attempt of a location whose last sign of life came last; ties go to the greatest id text.
const ScanCrashLoopPersistedAttempt& lastObservedCrashLoopAttempt(
    const std::vector<const ScanCrashLoopPersistedAttempt*>& attempts) {
  // The list must not be empty, because the result of max_element is dereferenced; the caller
  // keeps this by creating each map entry together with its first attempt.
  return **std::ranges::max_element(attempts, [](const auto* left, const auto* right) {
    if (left->lastObservedAt != right->lastObservedAt) {
      return left->lastObservedAt < right->lastObservedAt;
    }
    return left->id.text() < right->id.text();
  });
}

}  // namespace

void sortAndCapScanCrashLoopIncidents(std::vector<ScanCrashLoopIncident>& incidents,
                                      const ScanCrashLoopConfiguration& configuration) {
  std::ranges::stable_sort(incidents, [](const ScanCrashLoopIncident& left, const ScanCrashLoopIncident& right) {
    if (left.observedAt != right.observedAt) {
      return left.observedAt < right.observedAt;
    }
    return left.id.text() < right.id.text();
  });
  // A negative limit becomes 0 before the cast, which would otherwise turn it into a huge size and
  // disable the cap.
  const auto maximum = static_cast<std::size_t>(std::max<std::int64_t>(configuration.maximumIncidentCount, 0));
  if (incidents.size() > maximum) {
    // The oldest stand at the front after the sort: with five incidents and a limit of three, the
    // first two go.
    incidents.erase(incidents.begin(), incidents.end() - static_cast<std::ptrdiff_t>(maximum));
  }
}

void pruneScanCrashLoopIncidents(std::vector<ScanCrashLoopIncident>& incidents, Timestamp now,
                                 const ScanCrashLoopConfiguration& configuration) {
  const Timestamp cutoff =
      now - std::chrono::duration_cast<Timestamp::duration>(
                std::chrono::duration<double>(configuration.detectionWindowSeconds));
  // A future date counts as now here, so it is not dropped for its date. With now at 1000 s and a
  // window of 600 s, 400 stays and 399 goes.
  std::erase_if(incidents,
                [&](const ScanCrashLoopIncident& incident) { return std::min(incident.observedAt, now) < cutoff; });
  for (ScanCrashLoopIncident& incident : incidents) {
    if (incident.observedAt > now) {
      incident.observedAt = now;
      // The start is limited too, or it could end up later than the observation time just moved
      // back.
      incident.scanStartedAt = std::min(incident.scanStartedAt, now);
      incident.lastObservedPath = sanitizedObservedPath(incident.lastObservedPath, incident.target.rootPath);
      incident.lastObservedErrorMessage = sanitizedErrorMessage(incident.lastObservedErrorMessage);
    }
  }
  sortAndCapScanCrashLoopIncidents(incidents, configuration);
}

void recordInterruptedScanCrashLoopAttempts(ScanCrashLoopPersistedState& state, Timestamp now,
                                            const ScanCrashLoopConfiguration& configuration) {
  if (!state.currentSession || state.currentSession->terminationIntentAt) {
    return;
  }
  const ScanCrashLoopPersistedSession& session = *state.currentSession;
  std::map<std::string, std::vector<const ScanCrashLoopPersistedAttempt*>> attemptsByKey;
  for (const ScanCrashLoopPersistedAttempt& attempt : session.activeAttempts) {
    // The pointers lead into session.activeAttempts, which stays unchanged here; pushing to
    // state.incidents does not move those attempts.
    attemptsByKey[attempt.target.stableKey].push_back(&attempt);
  }
  for (const auto& [key, attempts] : attemptsByKey) {
    const bool alreadyRecorded = std::ranges::any_of(state.incidents, [&](const ScanCrashLoopIncident& incident) {
      return incident.sessionID == session.id && incident.target.stableKey == key;
    });
    if (alreadyRecorded) {
      continue;
    }
    const ScanCrashLoopPersistedAttempt& attempt = lastObservedCrashLoopAttempt(attempts);
    // Limits the time to the span from session start to now, with now winning: for a start of 100
    // and now at 200, an attempt last seen at 90 gives 100 and one at 250 gives 200.
    const Timestamp observedAt = std::min(std::max(attempt.lastObservedAt, session.startedAt), now);
    state.incidents.push_back(ScanCrashLoopIncident{
        .id = Uuid::random(),
        .cohortID = session.id,
        .sessionID = session.id,
        .target = attempt.target,
        .scanKind = attempt.kind,
        .phase = attempt.phase,
        .scanStartedAt = std::min(observedAt, attempt.startedAt),
        .observedAt = observedAt,
        .lastObservedPath = sanitizedObservedPath(attempt.lastObservedPath, attempt.target.rootPath),
        .lastObservedErrorMessage = sanitizedErrorMessage(attempt.lastObservedErrorMessage),
    });
  }
  if (!session.activeAttempts.empty()) {
    sortAndCapScanCrashLoopIncidents(state.incidents, configuration);
  }
}

}  // namespace quorrel
