/*
 * Keeps the newest progress value and hands it on through a drain that reschedules itself:
 * submit() stores and schedules, drain() takes and delivers, and both meet at latest_ and
 * deliveryScheduled_ under the lock.
 */
#include "Quorrel/duplicates/DuplicateAnalysisProgressRelay.h"

#include <utility>

namespace quorrel {

std::shared_ptr<DuplicateAnalysisProgressRelay> DuplicateAnalysisProgressRelay::make(Delivery delivery,
                                                                                     Scheduler scheduler) {
  return std::shared_ptr<DuplicateAnalysisProgressRelay>(
      new DuplicateAnalysisProgressRelay(std::move(delivery), std::move(scheduler)));
}

void DuplicateAnalysisProgressRelay::submit(const DuplicateAnalysisProgress& progress) {
  bool wasScheduled = false;
  {
    const std::scoped_lock guard(lock_);
    latest_ = progress;
    wasScheduled = std::exchange(deliveryScheduled_, true);
  }
  if (!wasScheduled) {
    scheduleDrain();
  }
}

void DuplicateAnalysisProgressRelay::drain() {
  std::optional<DuplicateAnalysisProgress> taken;
  {
    const std::scoped_lock guard(lock_);
    taken = std::exchange(latest_, std::nullopt);
  }
  // Runs outside the lock, so a delivery that calls submit() does not deadlock.
  if (taken) {
    delivery_(*taken);
  }
  {
    const std::scoped_lock guard(lock_);
    // deliveryScheduled_ stays true during the delivery, so a submit() in that span only stores
    // its value; this check finds it and schedules again.
    if (!latest_) {
      deliveryScheduled_ = false;
      return;
    }
  }
  scheduleDrain();
}

bool DuplicateAnalysisProgressRelay::isDeliveryScheduled() {
  const std::scoped_lock guard(lock_);
  return deliveryScheduled_;
}

void DuplicateAnalysisProgressRelay::scheduleDrain() {
  scheduler_([self = shared_from_this()] { self->drain(); });
}

}  // namespace quorrel
