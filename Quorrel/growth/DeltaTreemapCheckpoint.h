#pragma once

#include <cstdint>
#include <stop_token>
#include <utility>

#include "Quorrel/growth/DeltaTreemapCurrentFact.h"

namespace quorrel {

// Counts the steps of one Growth comparison and looks at the stop request at every multiple of the
// stride, so that a long comparison stops soon without an atomic load at every step. A stride of 0
// never looks; a negative one acts like its absolute value.
class DeltaTreemapCheckpoint {
 public:
  DeltaTreemapCheckpoint(std::int64_t stride, std::stop_token stop)
      : stride_(unsignedMagnitude(stride)), stop_(std::move(stop)) {}

  // Counts one step; false when the comparison must stop here.
  bool pass() {
    ++count_;
    return stride_ == 0 || count_ % stride_ != 0 || !stop_.stop_requested();
  }

 private:
  std::uint64_t stride_;
  std::uint64_t count_ = 0;
  std::stop_token stop_;
};

}  // namespace quorrel
