/*
 * Stores the latest full-rescan count of each root and warns about a watched root once its count
 * is too high and the monitor has been up long enough.
 */
#include "Quorrel/coordinator/AppCoordinator.h"

namespace quorrel {

bool AppCoordinator::isWatchFatigued(const std::string& rootURL) const {
  const auto handle = handles_.find(rootURL);
  if (handle == handles_.end()) {
    return false;
  }
  const auto count = watchFullRescanCounts_.find(rootURL);
  const std::int64_t rescans = count != watchFullRescanCounts_.end() ? count->second : 0;
  // The count must exceed the threshold; merely reaching it is not fatigue.
  return rescans > watchFatigueRescanThreshold && handle->second.watchState == QuorrelCLIWatchState::watching &&
         watchFatigueMonitor_.clock->now() - watchFatigueMonitor_.launchDate >= watchFatigueMinimumUptime;
}

void AppCoordinator::recordWatchFullRescanCount(std::int64_t count, const std::string& rootURL,
                                                const std::string& volumeName) {
  watchFullRescanCounts_.insert_or_assign(rootURL, count);
  scanSourcesChanged.emit();
  if (!isWatchFatigued(rootURL)) {
    return;
  }
  WatchFatigueMonitor& monitor = watchFatigueMonitor_;
  // The setting is tested first, so a root is not marked as notified while warnings are off and
  // can still be announced later.
  if ((monitor.isWarningEnabled && !monitor.isWarningEnabled()) || !monitor.notifiedVolumeIDs.insert(rootURL).second) {
    return;
  }
  if (monitor.notifier) {
    monitor.notifier->notify(std::string(watchFatigueTitle), watchFatigueMessage(volumeName));
  }
}

}  // namespace quorrel
