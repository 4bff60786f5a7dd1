/*
 * Feeds scan statuses to the timeline controller under a random name per actor, and keeps the one
 * timeline window. Each status passes through recordScanStatus, which notes the generation and,
 * while collection is on, hands the derived lifecycle to the controller; endMemoryTimelineScan
 * sends a last activity and drops the actor. Names and generations live in separate maps:
 * switching the setting off clears the names alone, stop() clears both.
 */
#include "Quorrel/coordinator/CoordinatorMemoryTimeline.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "Quorrel/coordinator/AppCoordinatorServices.h"
#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "platform/random/Uuid.h"

namespace quorrel {

// The main queue and the notification centre are kept by reference, so both must be set in
// `services` and outlive this object.
CoordinatorMemoryTimeline::CoordinatorMemoryTimeline(const AppCoordinatorServices& services)
    : mainQueue_(*services.mainQueue),
      defaults_(services.defaults),
      notifications_(*services.notifications),
      makeWindow_(services.makeMemoryTimelineWindow),
      underTestHarness_(services.underTestHarness),
      controller_(*services.mainQueue, *services.clock, currentTimestamp, memoryTimelineReader(services.memoryReader)) {}

void CoordinatorMemoryTimeline::applyMemoryTimelineSetting(const std::vector<Actor>& activeActors) {
  if (!SettingsStore::debugDiagnosticsEnabled(*defaults_)) {
    closeMemoryTimelineWindow();
    controller_.setCollectionEnabled(false, {});
    // Scans get new names when collection comes back on; the generations stay, so scanGeneration()
    // still answers.
    scanIDs_.clear();
    return;
  }
  std::unordered_set<std::string> activeScans;
  for (const Actor& actor : activeActors) {
    activeScans.insert(memoryTimelineScanID(actor));
  }
  controller_.setCollectionEnabled(true, std::move(activeScans));
}

void CoordinatorMemoryTimeline::installMemoryTimelineSettingsObserver(std::function<void()> changed) {
  // A second call is ignored and its `changed` dropped, until stop() has reset the token.
  if (settingsObserver_) {
    return;
  }
  settingsObserver_ = notifications_.addObserver(std::string(settings_notifications::debugSettingsChanged), mainQueue_,
                                                 [changed = std::move(changed)](const Notification&) { changed(); });
}

std::string CoordinatorMemoryTimeline::memoryTimelineScanID(const Actor& actor) {
  // The key is a weak pointer ordered by owner, so the map keeps no actor alive, and a new actor
  // never matches the entry of a destroyed one. The UUID is made only for a new entry.
  const auto [entry, inserted] = scanIDs_.try_emplace(actor);
  if (inserted) {
    entry->second = Uuid::random().text();
  }
  return entry->second;
}

void CoordinatorMemoryTimeline::recordScanStatus(const Actor& actor, std::int64_t scanGeneration,
                                                 const VolumeActorScanStatus& status, bool isAvailable) {
  // Noted even while collection is off, so scanGeneration() does not depend on the debug setting.
  scanGenerations_.insert_or_assign(actor, scanGeneration);
  if (controller_.isCollectionEnabled()) {
    controller_.recordScanActivity(memoryTimelineScanID(actor), memoryTimelineLifecycle(status, isAvailable));
  }
}

std::uint64_t CoordinatorMemoryTimeline::scanGeneration(const Actor& actor) const {
  const auto found = scanGenerations_.find(actor);
  // A negative generation counts as 0: -1 gives 0 and 7 gives 7, where a bare cast would turn -1
  // into a huge number.
  return found != scanGenerations_.end() ? static_cast<std::uint64_t>(std::max<std::int64_t>(found->second, 0)) : 0;
}

void CoordinatorMemoryTimeline::endMemoryTimelineScan(const Actor& actor) {
  const auto found = scanIDs_.find(actor);
  if (found == scanIDs_.end()) {
    return;
  }
  if (controller_.isCollectionEnabled()) {
    controller_.recordScanActivity(found->second, CompletenessScanLifecycle::failed);
  }
  scanIDs_.erase(found);
  scanGenerations_.erase(actor);
}

MemoryTimelineController::Reader CoordinatorMemoryTimeline::memoryTimelineReader(
    std::function<std::optional<ProcessMemorySnapshot>()> memoryReader) {
  return [memoryReader = std::move(memoryReader)]() -> std::optional<MemoryTimelineMemoryReading> {
    // An empty reader, or one with no answer, yields no reading rather than one of zero bytes.
    const std::optional<ProcessMemorySnapshot> reading = memoryReader ? memoryReader() : std::nullopt;
    if (!reading) {
      return std::nullopt;
    }
    return MemoryTimelineMemoryReading{static_cast<std::uint64_t>(std::max<std::int64_t>(reading->usedBytes, 0)),
                                       static_cast<std::uint64_t>(std::max<std::int64_t>(reading->totalSystemBytes, 0))};
  };
}

std::optional<CompletenessScanLifecycle> CoordinatorMemoryTimeline::memoryTimelineLifecycle(
    const VolumeActorScanStatus& status, bool isAvailable) {
  // The order decides: unavailable beats everything, then a running scan beats any earlier result,
  // so an idle initial state with an active status is still inProgress.
  if (!isAvailable) {
    return CompletenessScanLifecycle::failed;
  }
  if (status.isActive()) {
    return CompletenessScanLifecycle::inProgress;
  }
  switch (status.initialScanState) {
    case VolumeScanState::complete: return CompletenessScanLifecycle::complete;
    case VolumeScanState::aborted: return CompletenessScanLifecycle::aborted;
    case VolumeScanState::idle: return std::nullopt;
    default: break;
  }
  // Reached for initial states other than complete, aborted and idle; the current scan state then
  // settles it.
  return status.scanState == VolumeScanState::complete ? CompletenessScanLifecycle::complete
                                                       : CompletenessScanLifecycle::failed;
}

void CoordinatorMemoryTimeline::showMemoryTimelineWindow() {
  if (!window_) {
    // With no factory, or one that returns null, `window_` stays empty and the next show tries
    // again.
    if (!makeWindow_) {
      return;
    }
    auto viewModel = std::make_shared<MemoryTimelineWindowViewModel>(controller_);
    auto window = makeWindow_(viewModel);
    if (!window) {
      return;
    }
    window_ = Window{std::move(viewModel), std::move(window)};
  }
  // A close stopped the observation; every show starts it again before the window appears.
  window_->viewModel->startObservingController();
  if (!underTestHarness_) {
    window_->window->bringToFront();
  }
}

void CoordinatorMemoryTimeline::closeMemoryTimelineWindow() {
  if (!window_) {
    return;
  }
  // Emptied before closing, so a call that comes back during the close finds no window; `closing`
  // keeps window and view model alive until then.
  const Window closing = *std::exchange(window_, std::nullopt);
  closing.window->closeWindow();
}

void CoordinatorMemoryTimeline::stop() {
  scanIDs_.clear();
  scanGenerations_.clear();
  settingsObserver_.reset();
  controller_.setCollectionEnabled(false, {});
}

}  // namespace quorrel
