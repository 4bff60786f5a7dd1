#pragma once

#include <cstdint>
#include <mutex>

namespace quorrel {

// Counts the stored starting-scan children that a Growth comparison reads, so that a caller can
// check that lookups stay logarithmic. Shared between the comparison's thread and the reader; the
// app never makes one.
class DeltaTreemapVisibleLookupInspection {
 public:
  void countStoredBaselineChildRead() {
    const std::scoped_lock lock(mutex_);
    ++storedBaselineChildInspections_;
  }

  std::int64_t storedBaselineChildInspections() const {
    const std::scoped_lock lock(mutex_);
    return storedBaselineChildInspections_;
  }

 private:
  mutable std::mutex mutex_;
  std::int64_t storedBaselineChildInspections_ = 0;
};

}  // namespace quorrel
