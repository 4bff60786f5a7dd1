#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/coverage/records/ScanUnreadableObservation.h"
#include "core/scanner/ScanUnreadableUpdate.h"

namespace quorrel {

// The unreadable items of one scan: every one counted, a bounded representative few retained.
// Each classification keeps its first 250 distinct paths; after that only the first
// permission-denied path under a home folder not yet represented gets in, in place of the most
// recently kept ordinary path of its classification, so every home the scan could not enter is
// listed at least once.
class ScanUnreadableAccumulator {
 public:
  static constexpr std::int64_t maximumRetainedPerClassification = 250;

  // Counts the observation and answers the update to send on when its path became retained;
  // nothing when the path was already retained or the observation was not kept.
  std::optional<ScanUnreadableUpdate> record(const ScanUnreadableObservation& observation);

  // The home folder a path lies in ("/Users/ann", "/home/ann", "/Volumes/Ext/Users/bob",
  // "/System/Volumes/Data/Users/carol"); nothing outside a home and for the shared folder.
  static std::optional<std::string> homeRoot(std::string_view path);

  std::int64_t observedCount() const noexcept { return observedCount_; }
  std::int64_t expectedSystemRestrictionCount() const noexcept { return expectedSystemRestrictionCount_; }
  std::int64_t otherCount() const noexcept { return otherCount_; }
  std::int64_t retainedExpectedCount() const noexcept { return retainedExpectedCount_; }
  std::int64_t retainedOtherCount() const noexcept { return retainedOtherCount_; }

 private:
  std::int64_t observedCount_ = 0;
  std::int64_t expectedSystemRestrictionCount_ = 0;
  std::int64_t otherCount_ = 0;
  std::unordered_set<std::string> retainedPaths_;
  std::int64_t retainedExpectedCount_ = 0;
  std::int64_t retainedOtherCount_ = 0;
  // Retained paths that may be displaced later, oldest first (the newest is displaced first).
  std::vector<std::string> retainedGenericExpectedPaths_;
  std::vector<std::string> retainedGenericOtherPaths_;
  std::unordered_set<std::string> retainedHomeRoots_;
};

}  // namespace quorrel
