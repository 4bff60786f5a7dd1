#pragma once

#include <memory>
#include <set>
#include <string>

#include "Quorrel/coordinator/SoftwareUpdateSurface.h"
#include "Quorrel/coordinator/SoftwareUpdater.h"
#include "Quorrel/coordinator/UpdateInstallSafetyGate.h"

namespace quorrel {

// Connects an updater to the update surface and answers its calls: which channels it may offer,
// that a cycle ended, and whether its relaunch must wait for protected work (asked of the install
// gate). Made only for a bundle whose update metadata would configure a direct build; the app has
// no updater to give it, so it makes none. Main queue only.
class SoftwareUpdateService final : public SoftwareUpdater::Delegate,
                                    public std::enable_shared_from_this<SoftwareUpdateService> {
 public:
  // None when `bundle`'s update metadata is not usable; the surface then keeps empty handlers.
  static std::shared_ptr<SoftwareUpdateService> make(UpdateInstallSafetyGate& safetyGate,
                                                     std::shared_ptr<SoftwareUpdateSurface> softwareUpdates,
                                                     const BundleInfo& bundle, const SoftwareUpdaterFactory& makeUpdater);

  std::set<std::string> allowedChannels() override;
  void updateCycleDidFinish() override;
  bool shouldPostponeRelaunch(std::function<void()> continueRelaunch) override;

  SoftwareUpdateService(UpdateInstallSafetyGate& safetyGate, std::shared_ptr<SoftwareUpdateSurface> softwareUpdates);

 private:
  void connect(const SoftwareUpdaterFactory& makeUpdater);

  UpdateInstallSafetyGate& safetyGate_;
  std::shared_ptr<SoftwareUpdateSurface> softwareUpdates_;
  std::unique_ptr<SoftwareUpdater> updater_;
};

}  // namespace quorrel
