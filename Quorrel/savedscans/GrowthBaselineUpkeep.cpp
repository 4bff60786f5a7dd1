/*
 * Ties the Growth maintenance hook to the upkeep's lifetime: construction points it at the keeper,
 * destruction replaces it with an empty one.
 */
#include "Quorrel/savedscans/GrowthBaselineUpkeep.h"

#include <utility>

#include "Quorrel/preferences/SettingsStore.h"

namespace quorrel {

GrowthBaselineUpkeep::GrowthBaselineUpkeep(std::shared_ptr<BaselineMaintenance> maintenance)
    : maintenance_(std::move(maintenance)) {
  // Weakly: a setter may still hold a copy of the hook after it was removed.
  SettingsStore::setGrowthMaintenanceHook([keeper = std::weak_ptr(maintenance_)] {
    // The lock keeps the keeper alive through the call; after its last owner has gone, the hook
    // does nothing.
    if (const auto alive = keeper.lock()) {
      alive->scheduleMaintenance();
    }
  });
}

// This body runs before maintenance_ is released.
GrowthBaselineUpkeep::~GrowthBaselineUpkeep() { SettingsStore::setGrowthMaintenanceHook({}); }

std::unique_ptr<GrowthBaselineUpkeep> GrowthBaselineUpkeep::forCurrentUser(Clock& clock, Executor& mainQueue) {
  auto store = BaselineStore::standard();
  if (!store) {
    return nullptr;
  }
  return std::make_unique<GrowthBaselineUpkeep>(
      std::make_shared<BaselineMaintenance>(std::move(*store), clock, mainQueue));
}

}  // namespace quorrel
