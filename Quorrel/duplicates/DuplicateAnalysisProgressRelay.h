#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "core/analysis/duplicates/records/DuplicateAnalysisProgress.h"
#include "platform/dispatch/Task.h"

namespace quorrel {

// Carries one job's progress from the engine's threads to the main queue without flooding it:
// at most one drain is scheduled at a time, and values submitted before it runs collapse into
// the newest. A value submitted while a delivery runs is handed on by a second drain, never lost.
class DuplicateAnalysisProgressRelay : public std::enable_shared_from_this<DuplicateAnalysisProgressRelay> {
 public:
  using Delivery = std::function<void(const DuplicateAnalysisProgress&)>;
  // Arranges for the work to run later on the main queue.
  using Scheduler = std::function<void(Task)>;

  static std::shared_ptr<DuplicateAnalysisProgressRelay> make(Delivery delivery, Scheduler scheduler);

  // Any thread.
  void submit(const DuplicateAnalysisProgress& progress);
  // The main queue; scheduled by submit().
  void drain();

  bool isDeliveryScheduled();

 private:
  DuplicateAnalysisProgressRelay(Delivery delivery, Scheduler scheduler)
      : delivery_(std::move(delivery)), scheduler_(std::move(scheduler)) {}
  void scheduleDrain();

  std::mutex lock_;
  const Delivery delivery_;
  const Scheduler scheduler_;
  std::optional<DuplicateAnalysisProgress> latest_;
  bool deliveryScheduled_ = false;
};

}  // namespace quorrel
