/*
 * Measures a volume's capacity, publishes its free space and feeds the latest figures into the
 * storage accounting. A sample is read asynchronously and applied on the main queue; its reason
 * decides whether the free figure jumps or grows in steps. Measuring and growth each have one
 * task, and new work cancels the one before it. A failed sample leaves the last figures in place.
 */
#include "Quorrel/viewer/model/ViewerCapacity.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/coverage/storage/StorageAccountingCalculator.h"

namespace quorrel {
namespace {

// The scope assumed until the first successful sample brings its own.
StorageAccountingScanScope scanScopeOf(std::optional<ScanRootKind> kind) {
  if (!kind) {
    return StorageAccountingScanScope::unknown;
  }
  return *kind == ScanRootKind::volume ? StorageAccountingScanScope::wholeVolume : StorageAccountingScanScope::subtree;
}

// Emptying the optional matters as much as the cancel: restartFreeSpaceGrowth takes a held growth
// task to mean that an animation is running.
void cancelTask(std::optional<ViewerTask>& task) {
  if (task) {
    task->cancel();
    task.reset();
  }
}

}  // namespace

ViewerCapacity::ViewerCapacity(ObjectWillChange& willChange, Executor& mainQueue, Schedule schedule,
                               std::function<Clock::Duration()> stepInterval, Arguments arguments)
    : showFreeSpace(willChange, arguments.showsFreeSpace),
      showOtherUsedSpace(willChange, true),
      freeSpaceSupported(willChange, false),
      animatedFreeSpaceBytes(willChange, 0),
      volumeTotalCapacityBytes(willChange, std::nullopt),
      mainQueue_(mainQueue),
      schedule_(std::move(schedule)),
      stepInterval_(std::move(stepInterval)),
      capacityRootPath_(std::move(arguments.capacityRootPath)),
      rootKind_(arguments.rootKind),
      reader_(std::move(arguments.reader)),
      scanScope_(scanScopeOf(arguments.rootKind)) {}

ViewerCapacity::~ViewerCapacity() {
  stop();
}

void ViewerCapacity::stop() {
  cancelTask(sampleTask_);
  stopFreeSpaceGrowth();
}

void ViewerCapacity::stopFreeSpaceGrowth() {
  cancelTask(growthTask_);
  growthTargetBytes_.reset();
}

void ViewerCapacity::setShowFreeSpace(bool visible) {
  // Ends the growth before the visibility changes, so no later step moves the figure under the new
  // setting.
  stopFreeSpaceGrowth();
  showFreeSpace.set(visible);
}

void ViewerCapacity::sample(SampleReason reason, const std::string& rootPath) {
  if (!reader_) {
    return;
  }
  // Two guards keep an old reply out: its task is cancelled, and its number no longer matches. If
  // sample 2 starts while 1 is being read, a reply from 1 is ignored and cannot clear the task of
  // 2.
  const std::uint64_t generation = ++sampleGeneration_;
  cancelTask(sampleTask_);
  ViewerTask task;
  sampleTask_ = task;
  // The task is cancelled when this part goes, on the main queue, where the reply runs too.
  reader_->readCapacity(
      {rootPath, capacityRootPath_, rootKind_}, task.token(), mainQueue_,
      [this, token = task.token(), generation, reason](ScanIOResult<StorageCapacityObservation> result) {
        // The token is tested before any member is touched, since the reply captures this object
        // by plain pointer and may arrive after its destruction.
        if (!token.stop_requested()) {
          applySample(result, generation, reason);
        }
      });
}

void ViewerCapacity::applySample(const ScanIOResult<StorageCapacityObservation>& result, std::uint64_t generation,
                                 SampleReason reason) {
  if (generation != sampleGeneration_) {
    return;  // a newer measurement owns the task
  }
  sampleTask_.reset();
  if (!result.hasValue()) {
    return;  // timed out, cancelled or no worker: the last figures stay
  }
  const StorageCapacityObservation& observation = result.value();
  observation_ = observation;
  volumeTotalCapacityBytes.set(observation.totalCapacityBytes);
  scanScope_ = observation.scanScope;
  // A missing or negative figure becomes 0, which also marks free space as unsupported.
  const std::int64_t free = std::max<std::int64_t>(observation.basicAvailableCapacityBytes.value_or(0), 0);
  freeSpaceSupported.set(free > 0);
  switch (reason) {
    case SampleReason::initial: animatedFreeSpaceBytes.set(free); break;
    case SampleReason::freeSpaceShown:
      // The tile may have been hidden again while the reading was under way; the figure is then
      // left alone.
      if (*showFreeSpace) {
        animatedFreeSpaceBytes.set(free);
      }
      break;
    case SampleReason::scanCompleted: animateFreeSpaceGrowth(free); break;
  }
}

// Starts again from the figure now on show towards the same target, with the step interval read
// afresh and the full number of steps. Does nothing when no growth is running.
void ViewerCapacity::restartFreeSpaceGrowth() {
  if (growthTask_ && growthTargetBytes_) {
    animateFreeSpaceGrowth(*growthTargetBytes_);
  }
}

void ViewerCapacity::animateFreeSpaceGrowth(std::int64_t target) {
  cancelTask(growthTask_);
  if (!*showFreeSpace) {
    // A hidden tile needs no animation, but the Other used estimate is what the volume holds
    // beyond the free figure and the tree: it takes the new figure at once.
    growthTargetBytes_.reset();
    animatedFreeSpaceBytes.set(std::max<std::int64_t>(target, 0));
    return;
  }
  growthTargetBytes_ = target;
  if (target < 1) {
    animatedFreeSpaceBytes.set(0);
    growthTargetBytes_.reset();
    return;
  }
  // Growth begins at the figure on show, so a new target in mid-animation continues from there
  // without a jump back.
  const std::int64_t start = *animatedFreeSpaceBytes;
  if (start == target) {
    animatedFreeSpaceBytes.set(target);  // announced again, unchanged
    growthTargetBytes_.reset();
    return;
  }
  // The lower bound keeps the whole growth from taking less than the minimum duration, however
  // short the supplied interval is; a longer interval stretches it.
  const Clock::Duration shortestStep = freeSpaceGrowthMinimumDuration / freeSpaceGrowthStepCount;
  const Clock::Duration step = std::max(stepInterval_(), shortestStep);
  animatedFreeSpaceBytes.set(start);
  growthTask_ = schedule_(step, [start, target, step](ViewerCapacity& capacity) {
    capacity.advanceFreeSpaceGrowth(start, target, step, 1);
  });
}

// Steps re-read nothing but what they were given, so a changed step interval does not bend the
// animation; each schedules the next under growthTask_, so one cancel stops the rest.
void ViewerCapacity::advanceFreeSpaceGrowth(std::int64_t start, std::int64_t target, Clock::Duration step, int index) {
  // The last step sets the exact target and clears both members, so a later restart finds nothing
  // to resume.
  if (index == freeSpaceGrowthStepCount) {
    animatedFreeSpaceBytes.set(target);
    growthTask_.reset();
    growthTargetBytes_.reset();
    return;
  }
  // Each value is worked out from the start, not from the previous step, so rounding does not add
  // up. From 100 to 200, a quarter of the way through the steps gives 125. The same formula
  // shrinks the figure when the target is lower.
  const double value =
      static_cast<double>(start) + static_cast<double>(target - start) * index / freeSpaceGrowthStepCount;
  animatedFreeSpaceBytes.set(std::max<std::int64_t>(std::llround(value), 0));
  growthTask_ = schedule_(step, [start, target, step, next = index + 1](ViewerCapacity& capacity) {
    capacity.advanceFreeSpaceGrowth(start, target, step, next);
  });
}

// Combines the last successful capacity sample with the given coverage and tree size. Without
// coverage there is no result; with coverage but no progress, the excluded and unreadable counts
// are 0.
std::optional<StorageAccountingResult> ViewerCapacity::accountingResult(
    const std::optional<ScanCoverageSnapshot>& coverage, std::int64_t indexedAllocatedBytes) const {
  if (!coverage) {
    return std::nullopt;
  }
  StorageAccountingInput input;
  input.totalCapacityBytes = observation_.totalCapacityBytes;
  input.basicAvailableCapacityBytes = observation_.basicAvailableCapacityBytes;
  input.importantUsageAvailableCapacityBytes = observation_.importantUsageAvailableCapacityBytes;
  input.opportunisticUsageAvailableCapacityBytes = observation_.opportunisticUsageAvailableCapacityBytes;
  input.indexedAllocatedBytes = indexedAllocatedBytes;
  const std::optional<ScanProgress>& progress = coverage->bestKnownProgress();
  input.scanCoverage.scope = scanScope_;
  input.scanCoverage.outcome = coverage->outcome();
  input.scanCoverage.excludedItemCount = progress ? progress->excludedCount : 0;
  input.scanCoverage.unreadableItemCount = progress ? progress->unreadableCount : 0;
  input.scanCoverage.undescribedExclusionRuleCount = 0;
  input.scanCoverage.mountBoundaryCount = 0;
  input.scanCoverage.identityUnavailableBoundaryCount = 0;
  return StorageAccountingCalculator::calculate(input);
}

}  // namespace quorrel
