/*
 * Links an updater to the update surface in both directions. Requests made on the surface reach
 * the updater through installed handlers, and the updater's delegate calls come back as phase
 * changes on the surface. The service owns the updater and shares ownership of the surface, while
 * the install gate is a plain reference that must outlive the service.
 */
#include "Quorrel/coordinator/SoftwareUpdateService.h"

namespace quorrel {

std::shared_ptr<SoftwareUpdateService> SoftwareUpdateService::make(
    UpdateInstallSafetyGate& safetyGate, std::shared_ptr<SoftwareUpdateSurface> softwareUpdates,
    const BundleInfo& bundle, const SoftwareUpdaterFactory& makeUpdater) {
  // Whatever the build's own mode, the metadata must be that of a configured direct build.
  if (!makeUpdater || !SoftwareUpdateBundleConfiguration::read(DistributionMode::direct, bundle).isConfigured()) {
    return nullptr;
  }
  auto service = std::make_shared<SoftwareUpdateService>(safetyGate, std::move(softwareUpdates));
  // Connecting is a separate step because weak_from_this yields a usable pointer only once a
  // shared_ptr owns the service.
  service->connect(makeUpdater);
  return service;
}

SoftwareUpdateService::SoftwareUpdateService(UpdateInstallSafetyGate& safetyGate,
                                             std::shared_ptr<SoftwareUpdateSurface> softwareUpdates)
    : safetyGate_(safetyGate), softwareUpdates_(std::move(softwareUpdates)) {}

void SoftwareUpdateService::connect(const SoftwareUpdaterFactory& makeUpdater) {
  updater_ = makeUpdater(*this);
  SoftwareUpdateSurface& surface = *softwareUpdates_;
  // The service holds the surface, and the surface holds these handlers. A strong capture would
  // close that ring and keep both alive for good; after the service is gone the handlers do
  // nothing.
  const std::weak_ptr<SoftwareUpdateService> weak = weak_from_this();
  surface.checkHandler = [weak] {
    if (const auto service = weak.lock()) {
      service->updater_->checkForUpdates();
    }
  };
  surface.refreshSnapshot();
  updater_->start();
  surface.automaticallyChecksForUpdates = updater_->automaticallyChecksForUpdates();
  surface.automaticChecksHandler = [weak](bool enabled) {
    if (const auto service = weak.lock()) {
      service->updater_->setAutomaticallyChecksForUpdates(enabled);
    }
  };
  surface.channelChangeHandler = [weak] {
    if (const auto service = weak.lock()) {
      service->updater_->resetUpdateCycleAfterShortDelay();
    }
  };
}

std::set<std::string> SoftwareUpdateService::allowedChannels() {
  // Channels other than beta, staging included, add no name, which leaves the updater with its
  // default channel.
  if (*softwareUpdates_->selectedChannel == SoftwareUpdateChannel::beta) {
    return {"beta"};
  }
  return {};
}

void SoftwareUpdateService::updateCycleDidFinish() {
  SoftwareUpdateSurface& surface = *softwareUpdates_;
  // Going back to idle here would let the user start another check while the relaunch is pending.
  if (surface.phase() == SoftwareUpdatePhase::staged) {
    return;  // a verified update waits for its relaunch
  }
  surface.setPhase(surface.isConfigured() && !surface.isRecoveryMode() ? SoftwareUpdatePhase::idle
                                                                       : SoftwareUpdatePhase::unavailable);
}

bool SoftwareUpdateService::shouldPostponeRelaunch(std::function<void()> continueRelaunch) {
  SoftwareUpdateSurface& surface = *softwareUpdates_;
  // The phase is set before the gate is asked, so a refresh set off by the gate already sees a
  // staged update and can list the blocking work.
  if (surface.isConfigured()) {
    surface.setPhase(SoftwareUpdatePhase::staged);
  }
  const bool postponed = safetyGate_.postponeRelaunch(std::move(continueRelaunch));
  if (!postponed && surface.isConfigured()) {
    // Setting the phase again rebuilds the snapshot from the gate's state after its answer.
    surface.setPhase(SoftwareUpdatePhase::staged);
  }
  return postponed;
}

}  // namespace quorrel
