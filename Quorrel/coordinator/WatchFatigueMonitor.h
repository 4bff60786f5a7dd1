#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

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

// Whether a watched root keeps falling back to full rescans: each root's latest count, and the
// warning posted once per root in a launch, after the app has run long enough to tell a habit
// from a settling scan. Main queue only.
class WatchFatigueMonitor {
 public:
  static constexpr std::string_view watchFatigueTitle = "Quorrel is still watching this disk";
  static constexpr std::int64_t watchFatigueRescanThreshold = 2;
  static constexpr Clock::Duration watchFatigueMinimumUptime = std::chrono::seconds(10800);

  struct Collaborators {
    Clock& clock;
    std::function<bool()> isWarningEnabled;  // the "quorrel.watch.fatigueWarningEnabled" setting
    std::shared_ptr<WatchFatigueNotifying> notifier;
    std::function<bool(const std::string& rootURL)> isWatching;  // the root's runtime watches live
    std::function<void()> changed;                               // a count changed
  };

  explicit WatchFatigueMonitor(Collaborators collaborators);

  const std::map<std::string, std::int64_t>& watchFullRescanCounts() const { return watchFullRescanCounts_; }
  bool isWatchFatigued(const std::string& rootURL) const;
  // Stores the root's count and posts the warning the first time the root tires.
  void recordWatchFullRescanCount(std::int64_t count, const std::string& rootURL, const std::string& volumeName);

 private:
  Collaborators collaborators_;
  Clock::TimePoint launchDate_;
  std::map<std::string, std::int64_t> watchFullRescanCounts_;
  std::set<std::string> notifiedVolumeIDs_;
};

}  // namespace quorrel
