/*
 * Builds the account of what a scan could not read and derives variants of it. `make` starts from
 * a report or a bare count, `addingEarlyAccessCheckHomes` returns an enlarged copy, and
 * `visibleRows` filters for display; neither of the last two changes the snapshot it is called on.
 * The counts and rows are kept apart on purpose, since more items may be counted than have a row.
 */
#include "Quorrel/coverageviews/UnreadableItemsSnapshot.h"

#include <algorithm>
#include <iterator>
#include <set>

#include "platform/text/UnicodeText.h"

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
    // A bare count of 5 gives 5 observed, 5 other and 5 omitted, with no rows. `reportIsAvailable`
    // stays false, which sets this apart from a report that kept an empty list.
    const std::int64_t count = std::max<std::int64_t>(observedCount, 0);
    snapshot.observedCount = count;
    snapshot.otherCount = count;
    snapshot.omittedCount = count;
    return snapshot;
  }
  // Each count is clamped on its own; they are not checked against one another or against the
  // number of rows.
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

UnreadableItemsSnapshot UnreadableItemsSnapshot::addingEarlyAccessCheckHomes(
    const std::vector<std::string>& homePaths) const {
  std::set<std::string> known;
  for (const Row& row : rows) {
    known.insert(lowercased(row.path));
  }
  UnreadableItemsSnapshot extended = *this;
  std::int64_t added = 0;
  for (const std::string& home : homePaths) {
    // One insert does both checks, since `known` holds the kept rows and the homes already taken.
    // With "/Users/Work" kept, "/users/work" is skipped. Lowercase serves only the comparison; the
    // new row keeps the given spelling.
    if (known.insert(lowercased(home)).second) {
      extended.rows.push_back({home, std::string(earlyAccessCheckHomeReason), false});
      ++added;
    }
  }
  // Counts over the original rows, not `extended`, or the homes just added would be taken for
  // items the scan had kept.
  const auto retainedOther =
      static_cast<std::int64_t>(std::ranges::count(rows, false, &Row::isExpectedSystemRestriction));
  // With otherCount 5, 3 other rows kept, 2 omitted and 3 homes added, 2 homes are absorbed and 1
  // is extra: observed rises by 1, other becomes 6 and omitted 0. The inner max covers a list
  // holding more other rows than the count says.
  const std::int64_t absorbed = std::min(std::max<std::int64_t>(otherCount - retainedOther, 0), added);
  const std::int64_t extra = added - absorbed;
  extended.observedCount = std::max<std::int64_t>(observedCount + extra, 0);
  extended.expectedSystemRestrictionCount = std::max<std::int64_t>(expectedSystemRestrictionCount, 0);
  extended.otherCount = std::max<std::int64_t>(otherCount + extra, 0);
  extended.omittedCount = std::max<std::int64_t>(omittedCount - absorbed, 0);
  extended.reportIsAvailable = true;
  return extended;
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
