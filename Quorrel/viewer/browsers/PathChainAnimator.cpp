/*
 * Moves the displayed path chain to a new folder, either at once or one folder per delay. A pure
 * planning function picks the transition and the steps; the animator carries the plan out and
 * passes each path to the show callback. The path last displayed is kept, since the next walk
 * starts from it.
 */
#include "Quorrel/viewer/browsers/PathChainAnimator.h"

#include <utility>

#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/viewer/model/ViewerPaths.h"

namespace quorrel {

PathChainAnimationSettings PathChainAnimationSettings::read(const UserDefaults& defaults, bool reduceMotion) {
  return {SettingsStore::chainAnimationEnabled(defaults), SettingsStore::chainAnimationStepDelayMilliseconds(defaults),
          reduceMotion};
}

PathChainAnimationPlan planPathChainAnimation(std::string_view startPath, std::string_view target,
                                              std::string_view rootPath, const PathChainAnimationSettings& settings) {
  PathChainAnimationPlan plan{.transition = PathChainTransition::immediate, .target = std::string(target), .steps = {}, .stepDelay = {}};
  // Reduced motion counts as a zero delay, which takes the same immediate path as a disabled
  // animation.
  const std::int64_t delay = settings.reduceMotion ? 0 : settings.stepDelayMilliseconds;
  if (!settings.enabled || delay <= 0) {
    return plan;
  }
  auto steps = ancestorPathChain(startPath, target, rootPath);
  // Fewer than two steps leave nothing to walk through, so the target is displayed in one go.
  if (steps.size() < 2) {
    plan.transition = PathChainTransition::settle;
    return plan;
  }
  plan.transition = PathChainTransition::step;
  plan.steps = std::move(steps);
  plan.stepDelay = std::chrono::milliseconds(delay);
  return plan;
}

PathChainAnimator::PathChainAnimator(Clock& clock, Executor& mainQueue, Show show)
    : clock_(clock), mainQueue_(mainQueue), show_(std::move(show)) {}

PathChainAnimator::~PathChainAnimator() { walk_.cancel(); }

std::string PathChainAnimator::chainPath(std::string_view folderPath) const {
  return displayedPath_.empty() ? std::string(folderPath) : displayedPath_;
}

void PathChainAnimator::appear(std::string_view folderPath) {
  if (displayedPath_.empty()) {
    display(std::string(folderPath), PathChainTransition::immediate);
  }
}

void PathChainAnimator::animateChain(std::string_view from, std::string_view to, std::string_view rootPath,
                                     const PathChainAnimationSettings& settings) {
  // A plan without steps starts no new walk, so an earlier one left running could still display
  // its steps over the new target.
  walk_.cancel();
  // After an interrupted walk this is the folder it had reached; `from` counts only while nothing
  // has been displayed.
  const std::string start = chainPath(from);
  auto plan = planPathChainAnimation(start, to, rootPath, settings);
  if (plan.steps.empty()) {
    display(plan.target, plan.transition);
    return;
  }
  // The callback holds `this`, which is why the destructor cancels the walk.
  walk_ = pathChainStepAnimationLoop(std::move(plan.steps), plan.stepDelay, clock_, mainQueue_,
                                     [this](const std::string& step) { display(step, PathChainTransition::step); });
}

void PathChainAnimator::stop() { walk_.cancel(); }

void PathChainAnimator::display(const std::string& path, PathChainTransition transition) {
  // Stored before the callback runs, so chainPath already answers with the new path there.
  displayedPath_ = path;
  if (show_) {
    show_(path, transition);
  }
}

}  // namespace quorrel
