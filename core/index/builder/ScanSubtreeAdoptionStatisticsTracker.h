#pragma once

#include "core/index/builder/ScanSubtreeAdoptionStatistics.h"

namespace quorrel {

// Counts adoption outcomes for one scan builder; the counts only grow. A count at the largest
// signed 64-bit value stops the process.
class ScanSubtreeAdoptionStatisticsTracker {
 public:
  const ScanSubtreeAdoptionStatistics& statistics() const noexcept { return statistics_; }

  void record(ScanLeafAdoptionOutcome outcome) noexcept;
  void record(ScanDirectoryAdoptionOutcome outcome) noexcept;
  void recordTransferredAssociation() noexcept;

 private:
  ScanSubtreeAdoptionStatistics statistics_;
};

}  // namespace quorrel
