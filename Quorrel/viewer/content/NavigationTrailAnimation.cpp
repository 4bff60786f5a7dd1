/*
 * Walks the displayed path from one folder to another, one step per delay. currentChanged()
 * cancels the running walk before it starts the next, so two never compete, and each new path goes
 * through show(), which stores it before telling the listener.
 */
#include "Quorrel/viewer/content/NavigationTrailAnimation.h"

#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/viewer/model/ViewerPaths.h"

namespace quorrel {

NavigationTrailAnimation::NavigationTrailAnimation(Clock& clock, Executor& mainQueue, std::function<void()> changed)
    : clock_(clock), mainQueue_(mainQueue), changed_(std::move(changed)) {}

// The walk's steps capture `this`, so they must not outlive the object.
NavigationTrailAnimation::~NavigationTrailAnimation() { walk_.cancel(); }

NavigationTrailAnimation::Motion NavigationTrailAnimation::motionOf(const UserDefaults& settings, bool reduceMotion) {
  return {SettingsStore::chainAnimationEnabled(settings),
          SettingsStore::chainAnimationStepDelayMilliseconds(reduceMotion, settings)};
}

void NavigationTrailAnimation::appear(const std::string& current) {
  // A trail that appears again keeps the path it last showed.
  if (displayed_.empty()) {
    show(current);
  }
}

void NavigationTrailAnimation::currentChanged(const std::string& oldPath, const std::string& newPath,
                                              const std::string& rootPath, Motion motion) {
  walk_.cancel();
  // An interrupted walk continues from the folder on display, not from `oldPath`, so the trail
  // does not jump back.
  const std::string start = displayed_.empty() ? oldPath : displayed_;
  if (!motion.enabled || motion.stepDelayMilliseconds <= 0) {
    show(newPath);
    return;
  }
  std::vector<std::string> chain = ancestorPathChain(start, newPath, rootPath);
  // Fewer than two folders leave no step to animate.
  if (chain.size() < 2) {
    show(newPath);
    return;
  }
  walk_ = pathChainStepAnimationLoop(std::move(chain), std::chrono::milliseconds(motion.stepDelayMilliseconds),
                                     clock_, mainQueue_, [this](const std::string& path) { show(path); });
}

void NavigationTrailAnimation::disappear() { walk_.cancel(); }

void NavigationTrailAnimation::show(const std::string& path) {
  displayed_ = path;
  if (changed_) {
    changed_();
  }
}

}  // namespace quorrel
