/*
 * Passes the Safety tab's calls on to two objects that may each be missing. History and snapshots
 * go to the controller, which is shared and kept alive here; exclusions go to the coordinator,
 * which may disappear at any time. Calls without their target do nothing or return an empty
 * result.
 */
#include "Quorrel/settings/CoordinatorSafetyCrashProtection.h"

#include <utility>

#include "Quorrel/coordinator/AppCoordinator.h"
#include "Quorrel/crashloop/ScanCrashLoopController.h"

namespace quorrel {

CoordinatorSafetyCrashProtection::CoordinatorSafetyCrashProtection(std::shared_ptr<ScanCrashLoopController> controller,
                                                                   std::weak_ptr<AppCoordinator> coordinator)
    : controller_(std::move(controller)), coordinator_(std::move(coordinator)) {
  if (controller_) {
    // Relays the controller's signal as this object's own. The callback captures a bare `this`, so
    // the object has to stay at its address while subscribed.
    published_ = controller_->snapshotPublished.subscribe([this] { snapshotPublished.emit(); });
  }
}

const ScanCrashLoopSnapshot& CoordinatorSafetyCrashProtection::snapshot() const {
  // `empty_` is a member because the method returns a reference, which needs an object that
  // outlives the call.
  return controller_ ? controller_->snapshot() : empty_;
}

void CoordinatorSafetyCrashProtection::refresh() {
  if (controller_) {
    controller_->refresh();
  }
}

void CoordinatorSafetyCrashProtection::allowNextAttempt(const std::string& stableKey) {
  if (controller_) {
    controller_->allowNextAttempt(stableKey);
  }
}

void CoordinatorSafetyCrashProtection::clearHistory(const std::string& stableKey) {
  if (controller_) {
    controller_->clearHistory(stableKey);
  }
}

void CoordinatorSafetyCrashProtection::clearAllHistory() {
  if (controller_) {
    controller_->clearAllHistory();
  }
}

std::optional<ScanCrashLoopExclusionCandidate> CoordinatorSafetyCrashProtection::exclusionCandidate(
    const ScanCrashLoopBlock& block) const {
  // The locked pointer keeps the coordinator alive until the call returns.
  const std::shared_ptr<AppCoordinator> coordinator = coordinator_.lock();
  return coordinator ? coordinator->scanCrashLoopExclusionCandidate(block) : std::nullopt;
}

void CoordinatorSafetyCrashProtection::applyExclusion(const ScanCrashLoopExclusionCandidate& candidate,
                                                      UserDefaults& defaults) {
  // Once the coordinator is gone the exclusion is silently not applied; the caller gets no sign of
  // it.
  if (const std::shared_ptr<AppCoordinator> coordinator = coordinator_.lock()) {
    coordinator->closeScansForSafetyExclusion(candidate, defaults);
  }
}

}  // namespace quorrel
