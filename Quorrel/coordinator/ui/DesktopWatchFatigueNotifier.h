#pragma once

#include <string>

#include "Quorrel/coordinator/WatchFatigueMonitor.h"

namespace quorrel {

// Posts the Watch-fatigue warning through the desktop's notification service without waiting for
// it; a warning the desktop refuses is recorded as "notification_add_failed" and not retried.
class DesktopWatchFatigueNotifier final : public WatchFatigueNotifying {
 public:
  static constexpr const char* notificationID = "quorrel.watch_fatigue";

  void notify(const std::string& title, const std::string& body) override;
};

}  // namespace quorrel
