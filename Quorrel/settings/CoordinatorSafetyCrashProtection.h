#pragma once

#include <memory>

#include "Quorrel/settings/SafetyCrashProtection.h"
#include "platform/observation/ObservationToken.h"

namespace quorrel {

class AppCoordinator;
class ScanCrashLoopController;

// The Safety tab's view of the app: the coordinator's crash-loop controller, and the coordinator,
// held weakly, for the exclusions.
class CoordinatorSafetyCrashProtection final : public SafetyCrashProtection {
 public:
  // The snapshot stays empty without a controller (protection is off).
  CoordinatorSafetyCrashProtection(std::shared_ptr<ScanCrashLoopController> controller,
                                   std::weak_ptr<AppCoordinator> coordinator);

  const ScanCrashLoopSnapshot& snapshot() const override;
  void refresh() override;
  void allowNextAttempt(const std::string& stableKey) override;
  void clearHistory(const std::string& stableKey) override;
  void clearAllHistory() override;
  std::optional<ScanCrashLoopExclusionCandidate> exclusionCandidate(const ScanCrashLoopBlock& block) const override;
  void applyExclusion(const ScanCrashLoopExclusionCandidate& candidate, UserDefaults& defaults) override;

 private:
  std::shared_ptr<ScanCrashLoopController> controller_;
  std::weak_ptr<AppCoordinator> coordinator_;
  ScanCrashLoopSnapshot empty_;
  ObservationToken published_;
};

}  // namespace quorrel
