#include <algorithm>
#include <unordered_set>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/coordinator/AppCoordinator.h"
#include "platform/random/Uuid.h"

namespace quorrel {

void AppCoordinator::applyMemoryTimelineSetting() {
  if (!SettingsStore::debugDiagnosticsEnabled(*services_.defaults)) {
    closeMemoryTimelineWindow();
    memoryTimelineController_.setCollectionEnabled(false, {});
    memoryTimelineActorIDs_.clear();
    return;
  }
  std::unordered_set<std::string> activeScans;
  for (const auto& [rootURL, handle] : handles_) {
    if (handle.isActive()) {
      activeScans.insert(memoryTimelineScanID(handle.actor));
    }
  }
  memoryTimelineController_.setCollectionEnabled(true, std::move(activeScans));
}

void AppCoordinator::installMemoryTimelineSettingsObserver() {
  if (memoryTimelineSettingsObserver_) {
    return;
  }
  memoryTimelineSettingsObserver_ = services_.notifications->addObserver(
      std::string(settings_notifications::debugSettingsChanged), mainQueue(),
      [weak = weak_from_this()](const Notification&) {
        if (const auto self = weak.lock()) {
          self->applyMemoryTimelineSetting();
        }
      });
}

std::string AppCoordinator::memoryTimelineScanID(const std::shared_ptr<CoordinatedVolumeActor>& actor) {
  const auto [entry, inserted] = memoryTimelineActorIDs_.try_emplace(actor);
  if (inserted) {
    entry->second = Uuid::random().text();
  }
  return entry->second;
}

void AppCoordinator::endMemoryTimelineScan(const VolumeActorHandle& handle) {
  const auto found = memoryTimelineActorIDs_.find(handle.actor);
  if (found == memoryTimelineActorIDs_.end()) {
    return;
  }
  if (memoryTimelineController_.isCollectionEnabled()) {
    memoryTimelineController_.recordScanActivity(found->second, CompletenessScanLifecycle::failed);
  }
  memoryTimelineActorIDs_.erase(found);
  memoryTimelineGenerations_.erase(handle.actor);
}

MemoryTimelineController::Reader AppCoordinator::memoryTimelineReader(
    std::function<std::optional<ProcessMemorySnapshot>()> memoryReader) {
  return [memoryReader = std::move(memoryReader)]() -> std::optional<MemoryTimelineMemoryReading> {
    const std::optional<ProcessMemorySnapshot> reading = memoryReader ? memoryReader() : std::nullopt;
    if (!reading) {
      return std::nullopt;
    }
    return MemoryTimelineMemoryReading{static_cast<std::uint64_t>(std::max<std::int64_t>(reading->usedBytes, 0)),
                                       static_cast<std::uint64_t>(std::max<std::int64_t>(reading->totalSystemBytes, 0))};
  };
}

std::optional<CompletenessScanLifecycle> AppCoordinator::memoryTimelineLifecycle(const VolumeActorScanStatus& status,
                                                                                bool isAvailable) {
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
  return status.scanState == VolumeScanState::complete ? CompletenessScanLifecycle::complete
                                                       : CompletenessScanLifecycle::failed;
}

}  // namespace quorrel
