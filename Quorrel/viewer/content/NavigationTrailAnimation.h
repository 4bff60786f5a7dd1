#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Quorrel/viewer/browsers/PathChainStepAnimationLoop.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Executor.h"

namespace quorrel {

class UserDefaults;

// The folder the path bar's trail shows, which walks through the folders between the old and
// the new one a step at a time when the file browser's folder changes by more than one level.
// A new change cancels the running walk and starts from the folder shown at that moment. Main
// queue only.
class NavigationTrailAnimation {
 public:
  struct Motion {
    bool enabled = true;
    std::int64_t stepDelayMilliseconds = 100;  // 0 jumps

    friend bool operator==(const Motion&, const Motion&) = default;
  };

  // `changed` runs whenever the folder shown changes.
  NavigationTrailAnimation(Clock& clock, Executor& mainQueue, std::function<void()> changed);
  ~NavigationTrailAnimation();
  NavigationTrailAnimation(const NavigationTrailAnimation&) = delete;
  NavigationTrailAnimation& operator=(const NavigationTrailAnimation&) = delete;

  // The stored settings, and no delay while Reduce Motion is on.
  static Motion motionOf(const UserDefaults& settings, bool reduceMotion);

  // The bar appeared: nothing shown yet shows `current`.
  void appear(const std::string& current);
  // The file browser's folder went from `oldPath` to `newPath` below `rootPath`.
  void currentChanged(const std::string& oldPath, const std::string& newPath, const std::string& rootPath,
                      Motion motion);
  // The bar went away: the walk stops; the folder shown stays.
  void disappear();

  const std::string& displayedPath() const { return displayed_; }
  bool isWalking() const { return walk_.isRunning(); }

 private:
  void show(const std::string& path);

  Clock& clock_;
  Executor& mainQueue_;
  std::function<void()> changed_;
  std::string displayed_;
  PathChainAnimationTask walk_;
};

}  // namespace quorrel
