#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/coverage/records/ScanUnreadableObservation.h"

namespace quorrel {

// What the scanner hands on after recording an unreadable item that is now retained: the
// observation, the retained path it displaced (if any) and the scan's totals so far.
struct ScanUnreadableUpdate {
  ScanUnreadableObservation observation;
  std::optional<std::string> replacedPath;
  std::int64_t observedCount = 0;
  std::int64_t expectedSystemRestrictionCount = 0;
  std::int64_t otherCount = 0;

  friend bool operator==(const ScanUnreadableUpdate&, const ScanUnreadableUpdate&) = default;
};

}  // namespace quorrel
