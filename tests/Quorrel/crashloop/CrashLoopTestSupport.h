/*
 * Provides fixed times, targets, session ids and incidents for the crash loop tests. Times are
 * offsets in seconds from one base instant, and ids can be built from a single byte, so a test can
 * state order and identity with small numbers.
 */
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "Quorrel/crashloop/ScanCrashLoopIncident.h"
#include "Quorrel/crashloop/ScanCrashLoopTarget.h"
#include "platform/format/DateText.h"
#include "platform/random/Uuid.h"
#include "platform/time/Timestamp.h"

namespace quorrel::testing {

// 2025-03-01T09:30:00Z plus `seconds`.
inline Timestamp crashLoopTime(double seconds = 0) {
  // Fractions and negative offsets work too; a fraction finer than the timestamp's tick is cut off
  // by the cast.
  return *parseDate("2025-03-01T09:30:00Z") +
         std::chrono::duration_cast<Timestamp::duration>(std::chrono::duration<double>(seconds));
}

// An empty label falls back to the key, so tests that do not care about labels can expect the key
// as the display text.
inline ScanCrashLoopTarget crashLoopTarget(const std::string& key, const std::string& label = {}) {
  return *ScanCrashLoopTarget::make(key, "/Volumes/" + key, label.empty() ? key : label);
}

// A UUID whose every byte is `byte`, so that tests can name sessions and order ids.
inline Uuid crashLoopUuid(std::uint8_t byte) {
  Uuid uuid;
  uuid.bytes.fill(byte);
  return uuid;
}

// The incident's own id is random, so two calls with the same arguments still give different
// incidents. Without a cohort the session doubles as one. The scan starts 10 seconds before the
// observation, so observedAt 5 means a start at -5.
inline ScanCrashLoopIncident crashLoopIncident(const std::string& key, const Uuid& session, double observedAt,
                                               std::optional<Uuid> cohort = std::nullopt) {
  return ScanCrashLoopIncident{.id = Uuid::random(),
                               .cohortID = cohort.value_or(session),
                               .sessionID = session,
                               .target = crashLoopTarget(key),
                               .scanKind = ScanCrashLoopScanKind::initial,
                               .phase = ScanCrashLoopScanPhase::enumerating,
                               .scanStartedAt = crashLoopTime(observedAt - 10),
                               .observedAt = crashLoopTime(observedAt),
                               .lastObservedPath = "/Volumes/" + key + "/a",
                               .lastObservedErrorMessage = std::nullopt};
}

}  // namespace quorrel::testing
