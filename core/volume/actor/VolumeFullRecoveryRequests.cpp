/*
 * Tracks recovery requests and the changes buffered for a scan as two separate cycles. Triggers
 * gather until takeRequest moves them to the active list and copies them to the last one;
 * endRequest or withdraw then clears both pending and active. beginScan and endScan each empty the
 * buffer, so changes never carry over between scans.
 */
#include "core/volume/actor/VolumeFullRecoveryRequests.h"

#include <algorithm>

namespace quorrel {
namespace {

std::vector<WatchRecoveryTrigger> triggersByRawValue(std::vector<WatchRecoveryTrigger> triggers) {
  std::ranges::sort(triggers, {}, [](WatchRecoveryTrigger trigger) { return rawValue(trigger); });
  triggers.erase(std::unique(triggers.begin(), triggers.end()), triggers.end());
  return triggers;
}

}  // namespace

bool VolumeFullRecoveryRequests::request(std::optional<WatchRecoveryTrigger> trigger) {
  requested_ = true;
  // False does not mean refused: the request already stands, with no trigger or a repeated one.
  if (!trigger || std::ranges::find(pendingTriggers_, *trigger) != pendingTriggers_.end()) {
    return false;
  }
  pendingTriggers_.push_back(*trigger);
  return true;
}

void VolumeFullRecoveryRequests::takeRequest() {
  requested_ = false;
  activeTriggers_ = std::exchange(pendingTriggers_, {});
  lastTriggers_ = activeTriggers_;
}

bool VolumeFullRecoveryRequests::endRequest() {
  // Read before withdraw() clears the flag and pending triggers. Last {A} with pending {A, B}
  // becomes {A, B}.
  const bool overtaken = requested_;
  if (overtaken) {
    for (const WatchRecoveryTrigger trigger : pendingTriggers_) {
      if (std::ranges::find(lastTriggers_, trigger) == lastTriggers_.end()) {
        lastTriggers_.push_back(trigger);
      }
    }
  }
  withdraw();
  return overtaken;
}

void VolumeFullRecoveryRequests::withdraw() {
  requested_ = false;
  pendingTriggers_.clear();
  activeTriggers_.clear();
}

std::vector<WatchRecoveryTrigger> VolumeFullRecoveryRequests::runningTriggers() const {
  // An untaken request, or one taken without triggers, shows the pending ones.
  return triggersByRawValue(activeTriggers_.empty() ? pendingTriggers_ : activeTriggers_);
}

std::vector<WatchRecoveryTrigger> VolumeFullRecoveryRequests::lastTriggers() const {
  return triggersByRawValue(lastTriggers_);
}

void VolumeFullRecoveryRequests::beginScan() {
  scanning_ = true;
  buffered_.removeAll();
  progress_.reset();
  scheduledCount_ += 1;
  // Called last, so a sink reading this object finds the new scan open.
  if (scheduledSink_) {
    scheduledSink_(scheduledCount_);
  }
}

void VolumeFullRecoveryRequests::endScan() {
  scanning_ = false;
  buffered_.removeAll();
  progress_.reset();
}

bool VolumeFullRecoveryRequests::bufferDuringScan(const std::vector<FSDelta>& deltas) {
  if (!scanning_) {
    // Here false means the changes were not kept, not that they fitted.
    return false;
  }
  for (const FSDelta& delta : deltas) {
    buffered_.add(delta);
  }
  return buffered_.overflowed();
}

}  // namespace quorrel
