/*
 * Measures the disk's capacity, publishes the figures and animates the free-space number. A sample
 * goes out through the filesystem reader and comes back on the main queue, where it lands if its
 * generation is still the current one. The reason given with the sample then decides whether the
 * free-space figure is set at once or counted up step by step. The last observation stays in the
 * model and feeds the storage accounting, together with the scan coverage and the indexed tree
 * size.
 */
#include <algorithm>
#include <cmath>
#include <utility>

#include "Quorrel/viewermodel/ViewerViewModel.h"
#include "core/coverage/storage/StorageAccountingCalculator.h"

namespace quorrel {
namespace {

void cancelCapacityTask(std::optional<ViewerTask>& task) {
  if (task) {
    task->cancel();
    task.reset();
  }
}

}  // namespace

// Any running count-up is dropped first, whichever way the switch goes, so no old step can
// overwrite the figure that the fresh sample sets.
void ViewerViewModel::setShowFreeSpace(bool visible) {
  cancelCapacityTask(freeSpaceGrowthTask);
  freeSpaceGrowthTargetBytes.reset();
  showFreeSpace = visible;
  if (visible) {
    sampleCapacity(CapacitySampleReason::freeSpaceShown);
  }
}

void ViewerViewModel::sampleCapacity(CapacitySampleReason reason) {
  // An opened saved scan describes another computer's disk: this one's figures would mislead.
  if (!viewerFilesystemReader || isImportedSavedScan()) {
    return;
  }
  // The generation is raised before the old task is cancelled. A result already queued for the
  // older sample then fails the comparison in applyCapacitySample, even if its cancellation comes
  // too late.
  const std::uint64_t generation = ++capacitySampleGeneration;
  cancelCapacityTask(capacitySampleTask);
  ViewerTask task;
  capacitySampleTask = task;
  viewerFilesystemReader->readCapacity(
      {*rootPath, storageCapacityRootPath, storageScanRootKind}, task.token(), services_.mainQueue,
      [self = weakRef(), token = task.token(), generation, reason](ScanIOResult<StorageCapacityObservation> result) {
        if (token.stop_requested()) {
          return;
        }
        if (auto model = self.lock()) {
          model->applyCapacitySample(result, generation, reason);
        }
      });
}

void ViewerViewModel::applyCapacitySample(const ScanIOResult<StorageCapacityObservation>& result,
                                          std::uint64_t generation, CapacitySampleReason reason) {
  if (generation != capacitySampleGeneration) {
    return;  // a newer measurement owns the task
  }
  capacitySampleTask.reset();
  if (!result.hasValue()) {
    return;  // timed out, cancelled or no worker: the last figures stay
  }
  const StorageCapacityObservation& observation = result.value();
  capacityObservation = observation;
  volumeTotalCapacityBytes = observation.totalCapacityBytes;
  storageScanScope = observation.scanScope;
  // A missing or negative reading becomes 0, and 0 counts as free space not being supported.
  const std::int64_t free = std::max<std::int64_t>(observation.basicAvailableCapacityBytes.value_or(0), 0);
  freeSpaceSupported = free > 0;
  switch (reason) {
    case CapacitySampleReason::initial: animatedFreeSpaceBytes = free; break;
    case CapacitySampleReason::freeSpaceShown:
      // The switch may have been turned off while the read was running, so it is looked at again
      // when the result lands.
      if (*showFreeSpace) {
        animatedFreeSpaceBytes = free;
      }
      break;
    case CapacitySampleReason::scanCompleted: animateFreeSpaceGrowth(free); break;
  }
}

void ViewerViewModel::animateFreeSpaceGrowth(std::int64_t target) {
  cancelCapacityTask(freeSpaceGrowthTask);
  if (!*showFreeSpace) {
    freeSpaceGrowthTargetBytes.reset();
    return;
  }
  freeSpaceGrowthTargetBytes = target;
  // With nothing free there is nothing to count up to: the figure goes straight to 0 and no step
  // is scheduled.
  if (target < 1) {
    animatedFreeSpaceBytes = 0;
    freeSpaceGrowthTargetBytes.reset();
    return;
  }
  const std::int64_t start = *animatedFreeSpaceBytes;
  if (start == target) {
    animatedFreeSpaceBytes = target;  // announced again, unchanged
    freeSpaceGrowthTargetBytes.reset();
    return;
  }
  // The whole run lasts at least the minimum duration, and no step is shorter than the flush
  // interval. Were the minimum 600 ms over 12 steps, a step would take 50 ms; a flush interval of
  // 200 ms would stretch it to 200 ms, and the run to 2.4 s.
  const Duration shortestStep = freeSpaceGrowthMinimumDuration / freeSpaceGrowthStepCount;
  const Duration step = std::max(flushInterval, shortestStep);
  animatedFreeSpaceBytes = start;
  freeSpaceGrowthTask = afterDelay(step, [start, target, step](ViewerViewModel& model) {
    model.advanceFreeSpaceGrowth(start, target, step, 1);
  });
}

// Steps re-read nothing but what they were given, so a changed flush interval does not bend the
// animation; each schedules the next under freeSpaceGrowthTask, so one cancel stops the rest.
void ViewerViewModel::advanceFreeSpaceGrowth(std::int64_t start, std::int64_t target, Duration step, int index) {
  // The last step assigns the target itself, so rounding in the steps before cannot leave the
  // figure slightly off.
  if (index == freeSpaceGrowthStepCount) {
    animatedFreeSpaceBytes = target;
    freeSpaceGrowthTask.reset();
    freeSpaceGrowthTargetBytes.reset();
    return;
  }
  // Linear interpolation in floating point, so small differences are not lost to integer division.
  // From 100 to 200 in 10 steps, index 3 gives 130. A target below the start counts down the same
  // way.
  const double value =
      static_cast<double>(start) + static_cast<double>(target - start) * index / freeSpaceGrowthStepCount;
  animatedFreeSpaceBytes = std::max<std::int64_t>(std::llround(value), 0);
  freeSpaceGrowthTask = afterDelay(step, [start, target, step, next = index + 1](ViewerViewModel& model) {
    model.advanceFreeSpaceGrowth(start, target, step, next);
  });
}

std::optional<StorageAccountingResult> ViewerViewModel::currentStorageAccountingResult() const {
  const std::optional<ScanCoverageSnapshot>& coverage = *scanCoverage;
  if (!coverage) {
    return std::nullopt;
  }
  StorageAccountingInput input;
  input.totalCapacityBytes = capacityObservation.totalCapacityBytes;
  input.basicAvailableCapacityBytes = capacityObservation.basicAvailableCapacityBytes;
  input.importantUsageAvailableCapacityBytes = capacityObservation.importantUsageAvailableCapacityBytes;
  input.opportunisticUsageAvailableCapacityBytes = capacityObservation.opportunisticUsageAvailableCapacityBytes;
  // Without a tree the indexed size enters the calculation as 0, and missing progress likewise
  // gives counts of 0 below.
  input.indexedAllocatedBytes = snapshotRoot->has_value() ? (*snapshotRoot)->size() : 0;
  const std::optional<ScanProgress>& progress = coverage->bestKnownProgress();
  input.scanCoverage.scope = storageScanScope;
  input.scanCoverage.outcome = coverage->outcome();
  input.scanCoverage.excludedItemCount = progress ? progress->excludedCount : 0;
  input.scanCoverage.unreadableItemCount = progress ? progress->unreadableCount : 0;
  input.scanCoverage.undescribedExclusionRuleCount = 0;
  input.scanCoverage.mountBoundaryCount = 0;
  input.scanCoverage.identityUnavailableBoundaryCount = 0;
  return StorageAccountingCalculator::calculate(input);
}

}  // namespace quorrel
