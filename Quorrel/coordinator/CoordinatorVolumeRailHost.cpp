/*
 * Lets a volume rail read and drive the coordinator. Each call locks the weak pointer for its own
 * duration, so the coordinator cannot vanish halfway; once it is gone, callers get an empty list,
 * no action or an empty token.
 */
#include "Quorrel/coordinator/CoordinatorVolumeRailHost.h"

#include "Quorrel/coordinator/WatchFatigueMonitor.h"

namespace quorrel {

std::vector<VolumeRailEntry> CoordinatorVolumeRailHost::entries(std::string_view currentRootPath,
                                                                bool autoScanUnscannedSelection) const {
  const auto coordinator = coordinator_.lock();
  if (!coordinator) {
    return {};
  }
  std::vector<VolumeRailEntry> entries;
  for (VolumeInfo& volume : coordinator->scanSourceVolumes()) {
    // `root` refers into `volume`, so everything that reads it or the volume's name must come
    // before the move into the entry.
    const std::string& root = volume.rootURL;
    const bool isActive = VolumeRailModel::isSameRoot(root, currentRootPath);
    // An open viewer is enough, even when no handle exists for the root.
    const bool hasScanOrViewer = coordinator->handles().contains(root) || coordinator->viewerWindows().viewers().contains(root);
    std::optional<std::string> fatigueWarning;
    if (coordinator->watchFatigue().isWatchFatigued(root)) {
      fatigueWarning = watchFatigueMessage(volume.name);
    }
    entries.push_back({.volume = std::move(volume),
                       .isActive = isActive,
                       .hasScanOrViewer = hasScanOrViewer,
                       .autoScanUnscannedSelection = autoScanUnscannedSelection,
                       .watchFatigueWarning = std::move(fatigueWarning)});
  }
  return entries;
}

void CoordinatorVolumeRailHost::perform(VolumeRailEntry::Action action, const VolumeInfo& volume) {
  const auto coordinator = coordinator_.lock();
  if (!coordinator) {
    return;
  }
  switch (action) {
    case VolumeRailEntry::Action::openViewerAndStartScan: coordinator->openViewerAndStartScan(volume); return;
    case VolumeRailEntry::Action::showScanPlaceholder: coordinator->showScanPlaceholderWindow(volume); return;
    case VolumeRailEntry::Action::openViewer:
      // Opening from the rail is passed on with `menu` as its scan source.
      coordinator->openViewer(volume, AppCoordinator::ScanSource::menu);
      return;
  }
}

ObservationToken CoordinatorVolumeRailHost::observeChanges(std::function<void()> changed) {
  const auto coordinator = coordinator_.lock();
  if (!coordinator) {
    return {};
  }
  // The callback captures `changed` but not the coordinator, so the subscription does not keep the
  // coordinator alive.
  return coordinator->scanSourcesChanged().subscribe([changed = std::move(changed)] { changed(); });
}

}  // namespace quorrel
