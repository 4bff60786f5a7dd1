#include "Quorrel/coverageviews/UnreadableItemsSnapshot.h"

#include <algorithm>
#include <iterator>

namespace quorrel {

std::string unreadableReasonLabel(ScanUnreadableReason reason) {
  switch (reason) {
    case ScanUnreadableReason::permissionDenied: return "Permission denied";
    case ScanUnreadableReason::notFound: return "Changed or disappeared during scan";
    case ScanUnreadableReason::inputOutput: return "I/O error";
    case ScanUnreadableReason::enumerationTimedOut: return "Enumeration timed out";
    case ScanUnreadableReason::other: return "Could not read metadata";
  }
  return "Could not read metadata";
}

UnreadableItemsSnapshot UnreadableItemsSnapshot::make(const std::optional<ScanUnreadableReport>& report,
                                                      std::int64_t observedCount) {
  UnreadableItemsSnapshot snapshot;
  if (!report) {
    const std::int64_t count = std::max<std::int64_t>(observedCount, 0);
    snapshot.observedCount = count;
    snapshot.otherCount = count;
    snapshot.omittedCount = count;
    return snapshot;
  }
  snapshot.observedCount = std::max<std::int64_t>(report->observedCount, 0);
  snapshot.expectedSystemRestrictionCount = std::max<std::int64_t>(report->expectedSystemRestrictionCount, 0);
  snapshot.otherCount = std::max<std::int64_t>(report->otherCount, 0);
  snapshot.omittedCount = std::max<std::int64_t>(report->omittedObservationCount, 0);
  snapshot.reportIsAvailable = true;
  snapshot.rows.reserve(report->observations.size());
  for (const ScanUnreadableObservation& observation : report->observations) {
    snapshot.rows.push_back({observation.path, unreadableReasonLabel(observation.reason),
                             observation.classification == ScanUnreadableClassification::expectedSystemRestriction});
  }
  return snapshot;
}

std::vector<UnreadableItemsSnapshot::Row> UnreadableItemsSnapshot::visibleRows(
    bool includingExpectedSystemRestrictions) const {
  if (includingExpectedSystemRestrictions) {
    return rows;
  }
  std::vector<Row> visible;
  std::ranges::copy_if(rows, std::back_inserter(visible),
                       [](const Row& row) { return !row.isExpectedSystemRestriction; });
  return visible;
}

}  // namespace quorrel
