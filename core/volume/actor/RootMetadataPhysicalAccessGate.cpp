/*
 * Gives each successful acquisition a new generation under one lock, so that a release names the
 * hold it ends and a late or repeated one cannot end another's.
 */
#include "core/volume/actor/RootMetadataPhysicalAccessGate.h"

namespace quorrel {

std::optional<std::uint64_t> RootMetadataPhysicalAccessGate::tryAcquire() {
  std::lock_guard lock(mutex_);
  if (activeGeneration_) {
    return std::nullopt;
  }
  generation_ += 1;
  activeGeneration_ = generation_;
  return generation_;
}

void RootMetadataPhysicalAccessGate::release(std::uint64_t generation) {
  std::lock_guard lock(mutex_);
  // With generation 2 holding the gate, a second release(1) compares unequal and changes nothing;
  // a gate nobody holds never compares equal.
  if (activeGeneration_ == generation) {
    activeGeneration_.reset();
  }
}

bool RootMetadataPhysicalAccessGate::isHeld() const {
  std::lock_guard lock(mutex_);
  return activeGeneration_.has_value();
}

}  // namespace quorrel
