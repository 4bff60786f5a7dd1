#pragma once

#include <memory>

#include "Quorrel/access/VolumeRailHost.h"
#include "Quorrel/coordinator/AppCoordinator.h"

namespace quorrel {

// The volume rails' view of the app coordinator, which it holds weakly: a rail outliving the
// coordinator shows nothing and does nothing.
class CoordinatorVolumeRailHost final : public VolumeRailHost {
 public:
  explicit CoordinatorVolumeRailHost(std::weak_ptr<AppCoordinator> coordinator) : coordinator_(std::move(coordinator)) {}

  std::vector<VolumeRailEntry> entries(std::string_view currentRootPath, bool autoScanUnscannedSelection) const override;
  void perform(VolumeRailEntry::Action action, const VolumeInfo& volume) override;
  ObservationToken observeChanges(std::function<void()> changed) override;

 private:
  std::weak_ptr<AppCoordinator> coordinator_;
};

}  // namespace quorrel
