#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/coverage/ScanUnreadableReport.h"

namespace quorrel {

// What one scan failed to read, as people are shown it: four counts, whether a path list was kept
// at all, and the kept paths with their reason in words. A plain value, copied into every view
// that shows it and never updated in place.
struct UnreadableItemsSnapshot {
  // One kept path; its identity is `path`, so a set of paths serves as a selection of rows.
  struct Row {
    std::string path;
    std::string reasonLabel;
    bool isExpectedSystemRestriction = false;

    friend bool operator==(const Row&, const Row&) = default;
  };

  std::int64_t observedCount = 0;                   // never negative
  std::int64_t expectedSystemRestrictionCount = 0;  // never negative
  std::int64_t otherCount = 0;                      // never negative
  std::int64_t omittedCount = 0;                    // counted but not kept; never negative
  bool reportIsAvailable = false;                   // the scan kept a (possibly empty) path list
  std::vector<Row> rows;                            // in the report's order

  // From the report when there is one (its counts raised to 0 when negative, its observations as
  // rows in order); otherwise from the scan's bare count, every item counted as other and as not
  // kept.
  static UnreadableItemsSnapshot make(const std::optional<ScanUnreadableReport>& report, std::int64_t observedCount);

  // With the homes the early access check could not fully read as rows after the kept ones, each
  // home once and none already kept (letter case ignored). The added homes are first taken to be
  // among the items counted as other but not kept; only the rest raise the counts.
  UnreadableItemsSnapshot addingEarlyAccessCheckHomes(const std::vector<std::string>& homePaths) const;

  // All rows, or only those that are not expected system restrictions, in order.
  std::vector<Row> visibleRows(bool includingExpectedSystemRestrictions) const;

  friend bool operator==(const UnreadableItemsSnapshot&, const UnreadableItemsSnapshot&) = default;
};

// The reason given to a home that only the early access check found closed.
inline constexpr std::string_view earlyAccessCheckHomeReason = "Early access check could not fully read this home";

// The reason of an unreadable item in words.
std::string unreadableReasonLabel(ScanUnreadableReason reason);

}  // namespace quorrel
