#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "Quorrel/crashloop/ScanCrashLoopScanKind.h"
#include "Quorrel/crashloop/ScanCrashLoopScanPhase.h"
#include "Quorrel/crashloop/ScanCrashLoopTarget.h"
#include "platform/json/JsonReader.h"
#include "platform/json/JsonTextWriter.h"
#include "platform/random/Uuid.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// One scan attempt found still open after an app session ended without saying it would quit.
struct ScanCrashLoopIncident {
  Uuid id;
  Uuid cohortID;   // the abnormal exit it came from: incidents of one cohort ran together
  Uuid sessionID;  // the app session the attempt ran in
  ScanCrashLoopTarget target;
  ScanCrashLoopScanKind scanKind = ScanCrashLoopScanKind::unknown;
  ScanCrashLoopScanPhase phase = ScanCrashLoopScanPhase::unknown;
  Timestamp scanStartedAt;
  Timestamp observedAt;  // last seen alive
  std::optional<std::string> lastObservedPath;
  std::optional<std::string> lastObservedErrorMessage;

  void write(JsonTextWriter& writer) const;
  static JsonResult<ScanCrashLoopIncident> fromJson(const nlohmann::json& json);

  friend bool operator==(const ScanCrashLoopIncident&, const ScanCrashLoopIncident&) = default;
};

}  // namespace quorrel
