#pragma once

#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/coverage/ScanUnreadableReport.h"
#include "core/coverage/records/ScanUnreadableObservation.h"
#include "platform/json/JsonReader.h"

namespace quorrel {

// A scan's unreadable items as the command-line tool reads them: a short, balanced list with the
// scan's own counts.
struct QuorrelCLIUnreadableReport {
  std::vector<ScanUnreadableObservation> observations;
  std::int64_t observedCount = 0;
  std::int64_t expectedSystemRestrictionCount = 0;
  std::int64_t otherCount = 0;
  std::int64_t omittedObservationCount = 0;  // observedCount minus the listed ones, at least 0

  // Keeps at most `maximumObservations` (none when negative): up to half of them expected system
  // restrictions and up to half others, each in the scan's order, then fills the places one
  // classification left unused with the scan's further observations in order.
  static QuorrelCLIUnreadableReport from(const ScanUnreadableReport& report, std::int64_t maximumObservations);

  nlohmann::json toJson() const;
  static JsonResult<QuorrelCLIUnreadableReport> fromJson(const nlohmann::json& json);

  friend bool operator==(const QuorrelCLIUnreadableReport&, const QuorrelCLIUnreadableReport&) = default;
};

}  // namespace quorrel
