/*
 * Decides when repeated full rescans of a watched root deserve a warning. Each recorded count
 * replaces the root's earlier one and is announced before the warning is considered. The check
 * runs only when a count arrives, so reaching the minimum uptime posts nothing by itself.
 */
#include "Quorrel/coordinator/WatchFatigueMonitor.h"

#include <utility>

#include "platform/format/DisplayText.h"

namespace quorrel {

WatchFatigueNotifying::~WatchFatigueNotifying() = default;

std::string watchFatigueMessage(const std::string& volumeName) {
  return "Watch has been re-checking \"" + displayedName(volumeName) +
         "\" a lot. That can use extra energy and slow things down. If you don't need live updates, you can turn "
         "Watch off in Quorrel.";
}

WatchFatigueMonitor::WatchFatigueMonitor(Collaborators collaborators)
    : collaborators_(std::move(collaborators)), launchDate_(collaborators_.clock.now()) {}

bool WatchFatigueMonitor::isWatchFatigued(const std::string& rootURL) const {
  const auto count = watchFullRescanCounts_.find(rootURL);
  const std::int64_t rescans = count != watchFullRescanCounts_.end() ? count->second : 0;
  // The count must exceed the threshold: with 2, a root qualifies from its third rescan, and not
  // before 10800 seconds, three hours, of uptime.
  return rescans > watchFatigueRescanThreshold && collaborators_.isWatching(rootURL) &&
         collaborators_.clock.now() - launchDate_ >= watchFatigueMinimumUptime;
}

void WatchFatigueMonitor::recordWatchFullRescanCount(std::int64_t count, const std::string& rootURL,
                                                     const std::string& volumeName) {
  watchFullRescanCounts_.insert_or_assign(rootURL, count);
  collaborators_.changed();
  if (!isWatchFatigued(rootURL)) {
    return;
  }
  // The setting is tested before the insert, so a root silenced by it is not marked as notified
  // and can still be warned later. Without a setting callback, warnings count as enabled.
  if ((collaborators_.isWarningEnabled && !collaborators_.isWarningEnabled()) ||
      !notifiedVolumeIDs_.insert(rootURL).second) {
    return;
  }
  if (collaborators_.notifier) {
    collaborators_.notifier->notify(std::string(watchFatigueTitle), watchFatigueMessage(volumeName));
  }
}

}  // namespace quorrel
