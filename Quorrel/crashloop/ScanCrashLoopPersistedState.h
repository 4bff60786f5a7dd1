#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "Quorrel/crashloop/ScanCrashLoopConfiguration.h"
#include "Quorrel/crashloop/ScanCrashLoopIncident.h"
#include "Quorrel/crashloop/ScanCrashLoopScanKind.h"
#include "Quorrel/crashloop/ScanCrashLoopScanPhase.h"
#include "Quorrel/crashloop/ScanCrashLoopTarget.h"
#include "platform/json/JsonReader.h"
#include "platform/json/JsonTextWriter.h"
#include "platform/random/Uuid.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// What the crash-guard state file holds: the running app session with its open scan attempts,
// and the incidents found after earlier sessions ended abnormally. Written whole after every
// change, so that a crash at any moment leaves the last change on disk.

// One scan attempt open in the current session.
struct ScanCrashLoopPersistedAttempt {
  Uuid id;
  ScanCrashLoopTarget target;
  ScanCrashLoopScanKind kind = ScanCrashLoopScanKind::unknown;
  ScanCrashLoopScanPhase phase = ScanCrashLoopScanPhase::unknown;
  Timestamp startedAt;
  Timestamp lastObservedAt;
  std::optional<std::string> lastObservedPath;
  std::optional<std::string> lastObservedErrorMessage;

  void write(JsonTextWriter& writer) const;
  static JsonResult<ScanCrashLoopPersistedAttempt> fromJson(const nlohmann::json& json);

  friend bool operator==(const ScanCrashLoopPersistedAttempt&, const ScanCrashLoopPersistedAttempt&) = default;
};

// One launch's session. A session left on disk without a termination intent ended abnormally.
struct ScanCrashLoopPersistedSession {
  Uuid id;
  Timestamp startedAt;
  Timestamp lastUpdatedAt;
  std::optional<Timestamp> terminationIntentAt;  // the app announced it was quitting
  std::vector<ScanCrashLoopPersistedAttempt> activeAttempts;  // in the order they began

  void write(JsonTextWriter& writer) const;
  static JsonResult<ScanCrashLoopPersistedSession> fromJson(const nlohmann::json& json);

  friend bool operator==(const ScanCrashLoopPersistedSession&, const ScanCrashLoopPersistedSession&) = default;
};

struct ScanCrashLoopPersistedState {
  static constexpr std::int64_t kSchemaVersion = 1;

  std::int64_t schemaVersion = kSchemaVersion;
  std::optional<ScanCrashLoopPersistedSession> currentSession;  // none after an orderly end
  std::vector<ScanCrashLoopIncident> incidents;  // oldest first

  void write(JsonTextWriter& writer) const;
  static JsonResult<ScanCrashLoopPersistedState> fromJson(const nlohmann::json& json);

  // Whether a decoded state keeps the limits and cleaning rules of the records: counts within
  // `configuration`, valid targets, clean texts, observed paths inside their roots, and at most
  // one incident per session and location.
  bool isValid(const ScanCrashLoopConfiguration& configuration) const;

  friend bool operator==(const ScanCrashLoopPersistedState&, const ScanCrashLoopPersistedState&) = default;
};

}  // namespace quorrel
