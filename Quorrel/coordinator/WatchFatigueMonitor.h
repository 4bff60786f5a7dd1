#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "platform/dispatch/Clock.h"

namespace quorrel {

// Posts a user notification; the app's posts it to the desktop's notification service.
class WatchFatigueNotifying {
 public:
  virtual ~WatchFatigueNotifying();
  virtual void notify(const std::string& title, const std::string& body) = 0;
};

// The body of the Watch-fatigue notification for a volume.
std::string watchFatigueMessage(const std::string& volumeName);

// What the coordinator's Watch-fatigue test needs: when the app launched, its clock, whether the
// warning is wanted, how to post it and which roots were already warned about in this launch.
struct WatchFatigueMonitor {
  Clock::TimePoint launchDate;
  Clock* clock = &Clock::system();
  std::function<bool()> isWarningEnabled;  // the "quorrel.watch.fatigueWarningEnabled" setting
  std::shared_ptr<WatchFatigueNotifying> notifier;
  std::set<std::string> notifiedVolumeIDs;
};

}  // namespace quorrel
