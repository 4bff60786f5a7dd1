#pragma once

#include <memory>

#include "Quorrel/savedscans/BaselineMaintenance.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Executor.h"

namespace quorrel {

// The starting-scan store's upkeep as the app runs it from launch to quit: one keeper (which posts
// its start-up clean-up when made) and the Growth limit setters' maintenance hook pointed at it
// until this object goes. A setter that races the removal reaches nothing.
class GrowthBaselineUpkeep {
 public:
  explicit GrowthBaselineUpkeep(std::shared_ptr<BaselineMaintenance> maintenance);
  ~GrowthBaselineUpkeep();
  GrowthBaselineUpkeep(const GrowthBaselineUpkeep&) = delete;
  GrowthBaselineUpkeep& operator=(const GrowthBaselineUpkeep&) = delete;

  // The upkeep of this user's store; none when the store has no place (no home folder).
  // Announcements go through `mainQueue`, which must outlive the upkeep.
  static std::unique_ptr<GrowthBaselineUpkeep> forCurrentUser(Clock& clock, Executor& mainQueue);

  const std::shared_ptr<BaselineMaintenance>& maintenance() const { return maintenance_; }

 private:
  std::shared_ptr<BaselineMaintenance> maintenance_;
};

}  // namespace quorrel
