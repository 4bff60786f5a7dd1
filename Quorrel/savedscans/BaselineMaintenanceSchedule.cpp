#include "Quorrel/savedscans/BaselineMaintenanceSchedule.h"

#include <utility>

namespace quorrel {

BaselineMaintenanceSchedule::BaselineMaintenanceSchedule(Clock& clock, std::function<void()> maintenance)
    : clock_(clock),
      maintenance_(std::move(maintenance)),
      // The pass holds its own copy of the work: a queued pass may outlive this object.
      timer_(clock, [this] { queue_.post([maintenance = maintenance_] { maintenance(); }); }) {}

void BaselineMaintenanceSchedule::scheduleMaintenance() { timer_.scheduleAt(clock_.now() + kDelay); }

void BaselineMaintenanceSchedule::cancelPending() { timer_.park(); }

void BaselineMaintenanceSchedule::post(Task task) { queue_.post(std::move(task)); }

}  // namespace quorrel
