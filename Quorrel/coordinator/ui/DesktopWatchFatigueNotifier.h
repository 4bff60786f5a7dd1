#pragma once

#include <functional>
#include <string>

#include "Quorrel/coordinator/WatchFatigueMonitor.h"

namespace quorrel {

// Posts the Watch-fatigue warning through the desktop's notification service
// (org.freedesktop.Notifications on the session bus) without waiting for it; where no service
// answers, hands the warning to `fallback` (the status item's message), on the Qt main thread.
class DesktopWatchFatigueNotifier final : public WatchFatigueNotifying {
 public:
  static constexpr const char* notificationID = "quorrel.watch_fatigue";

  explicit DesktopWatchFatigueNotifier(std::function<void(const std::string& title, const std::string& body)> fallback);

  void notify(const std::string& title, const std::string& body) override;

 private:
  std::function<void(const std::string&, const std::string&)> fallback_;
};

}  // namespace quorrel
