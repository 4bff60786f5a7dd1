#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Quorrel/storage/StorageCapacityObservation.h"
#include "Quorrel/viewer/model/SetterPublished.h"
#include "Quorrel/viewer/model/ViewerTask.h"
#include "Quorrel/viewer/window/ViewerFilesystemReader.h"
#include "core/coverage/ScanCoverageSnapshot.h"
#include "core/coverage/ScanRootKind.h"
#include "core/coverage/storage/StorageAccountingResult.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Executor.h"

namespace quorrel {

// The volume's capacity as one viewer shows it, and the free-space tile of its treemap. The volume
// is measured at creation, when the tile is switched on and after a scan completes; a measurement
// counts only while it is the newest. After a scan the tile grows to the new free space in eight
// even steps. Main queue only.
class ViewerCapacity {
 public:
  enum class SampleReason { initial, freeSpaceShown, scanCompleted };
  static constexpr int freeSpaceGrowthStepCount = 8;
  static constexpr Clock::Duration freeSpaceGrowthMinimumDuration = std::chrono::seconds(3);
  // Runs `step` on the main queue after `wait`, while the owner lives.
  using Schedule = std::function<ViewerTask(Clock::Duration wait, std::function<void(ViewerCapacity&)> step)>;

  struct Arguments {
    std::string capacityRootPath;  // the path whose volume is measured
    std::optional<ScanRootKind> rootKind;
    std::shared_ptr<ViewerFilesystemReader> reader;  // none measures nothing
    bool showsFreeSpace = false;
  };

  // `stepInterval` is the least wait between two steps of the tile's growth (the flush interval).
  ViewerCapacity(ObjectWillChange& willChange, Executor& mainQueue, Schedule schedule,
                 std::function<Clock::Duration()> stepInterval, Arguments arguments);
  ~ViewerCapacity();
  ViewerCapacity(const ViewerCapacity&) = delete;
  ViewerCapacity& operator=(const ViewerCapacity&) = delete;

  // Measures the volume of `rootPath` in the background.
  void sample(SampleReason reason, const std::string& rootPath);
  // A measurement's answer; one older than the newest changes nothing, nor does a failed one.
  void applySample(const ScanIOResult<StorageCapacityObservation>& result, std::uint64_t generation,
                   SampleReason reason);
  std::uint64_t sampleGeneration() const { return sampleGeneration_; }
  bool isSampling() const { return sampleTask_.has_value(); }

  // Stops the tile's growth; does not measure (the owner does, for a tile switched on).
  void setShowFreeSpace(bool visible);
  void setShowOtherUsedSpace(bool visible) { showOtherUsedSpace.set(visible); }
  // The growth under way starts again at the current step interval.
  void restartFreeSpaceGrowth();
  bool isGrowingFreeSpace() const { return growthTask_.has_value(); }
  std::optional<std::int64_t> freeSpaceGrowthTargetBytes() const { return growthTargetBytes_; }
  // Ends measuring and growing.
  void stop();
  void stopFreeSpaceGrowth();

  const std::string& capacityRootPath() const { return capacityRootPath_; }
  std::optional<ScanRootKind> rootKind() const { return rootKind_; }
  StorageAccountingScanScope scanScope() const { return scanScope_; }
  const StorageCapacityObservation& observation() const { return observation_; }
  // The volume's accounting against a tree of `indexedAllocatedBytes`; none without coverage.
  std::optional<StorageAccountingResult> accountingResult(const std::optional<ScanCoverageSnapshot>& coverage,
                                                          std::int64_t indexedAllocatedBytes) const;

  SetterPublished<bool, ViewerCapacity> showFreeSpace;
  SetterPublished<bool, ViewerCapacity> showOtherUsedSpace;
  SetterPublished<bool, ViewerCapacity> freeSpaceSupported;
  SetterPublished<std::int64_t, ViewerCapacity> animatedFreeSpaceBytes;  // the free-space tile as drawn
  SetterPublished<std::optional<std::int64_t>, ViewerCapacity> volumeTotalCapacityBytes;

 private:
  // Moves the tile to `target` in eight even steps of the step interval (at least 0.375 s each).
  void animateFreeSpaceGrowth(std::int64_t target);
  void advanceFreeSpaceGrowth(std::int64_t start, std::int64_t target, Clock::Duration step, int index);

  Executor& mainQueue_;
  const Schedule schedule_;
  const std::function<Clock::Duration()> stepInterval_;
  const std::string capacityRootPath_;
  const std::optional<ScanRootKind> rootKind_;
  const std::shared_ptr<ViewerFilesystemReader> reader_;
  StorageAccountingScanScope scanScope_;
  StorageCapacityObservation observation_;
  std::optional<ViewerTask> sampleTask_;
  std::uint64_t sampleGeneration_ = 0;
  std::optional<ViewerTask> growthTask_;
  std::optional<std::int64_t> growthTargetBytes_;
};

}  // namespace quorrel
