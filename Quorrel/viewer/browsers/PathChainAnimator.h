#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/viewer/browsers/PathChainStepAnimationLoop.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Executor.h"

namespace quorrel {

// How a path chain moves to a newly shown path: at once, as one step of a walk (eased over
// 0.12 s), or in one eased move of 0.18 s.
enum class PathChainTransition { immediate, step, settle };

inline constexpr std::chrono::milliseconds pathChainStepTransitionDuration{120};
inline constexpr std::chrono::milliseconds pathChainSettleTransitionDuration{180};

// The user's choices for chain walks, and the system's Reduce Motion, which stops them.
struct PathChainAnimationSettings {
  bool enabled = true;
  std::int64_t stepDelayMilliseconds = 100;
  bool reduceMotion = false;

  static PathChainAnimationSettings read(const UserDefaults& defaults, bool reduceMotion);
};

// What a chain does when its folder changes: jump or settle straight to `target`, or walk
// through `steps` (each parent up to the common ancestor, then down to `target`) `stepDelay`
// apart.
struct PathChainAnimationPlan {
  PathChainTransition transition = PathChainTransition::immediate;
  std::string target;
  std::vector<std::string> steps;  // only for a walk: two or more
  Clock::Duration stepDelay{};
};

PathChainAnimationPlan planPathChainAnimation(std::string_view startPath, std::string_view target,
                                              std::string_view rootPath, const PathChainAnimationSettings& settings);

// The path a chain shows while the folder it follows changes: it holds that path and at most
// one running walk, and tells its view each time the shown path moves. Main queue only; `clock`
// and `mainQueue` outlive it.
class PathChainAnimator {
 public:
  using Show = std::function<void(const std::string& path, PathChainTransition transition)>;

  PathChainAnimator(Clock& clock, Executor& mainQueue, Show show);
  ~PathChainAnimator();
  PathChainAnimator(const PathChainAnimator&) = delete;
  PathChainAnimator& operator=(const PathChainAnimator&) = delete;

  // The path the chain shows: the walk's current step, else `folderPath` once the chain shows
  // nothing of its own.
  std::string chainPath(std::string_view folderPath) const;
  const std::string& displayedPath() const { return displayedPath_; }

  // The chain first appears on `folderPath`: shown at once unless it already shows a path.
  void appear(std::string_view folderPath);
  // The followed folder changed from `from` to `to`: stops any walk and moves the chain from the
  // path it shows now (else `from`) as the settings plan it.
  void animateChain(std::string_view from, std::string_view to, std::string_view rootPath,
                    const PathChainAnimationSettings& settings);
  // The chain disappears: the walk stops where it is.
  void stop();
  bool isWalking() const { return walk_.isRunning(); }

 private:
  void display(const std::string& path, PathChainTransition transition);

  Clock& clock_;
  Executor& mainQueue_;
  Show show_;
  std::string displayedPath_;
  PathChainAnimationTask walk_;
};

}  // namespace quorrel
