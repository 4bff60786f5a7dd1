#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "core/index/builder/ScanBuilder.h"
#include "core/volume/actor/PublishPolicy.h"
#include "core/volume/actor/ScanPublishCadence.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/DelayedTask.h"

namespace quorrel {

// When a volume publishes its tree: the index version and the last one published, the mutations
// since, the publish loop's timer, and the viewer's adaptive pacing of scan-time publications,
// which waits after each conversion of the scan builder in proportion to what it cost. The actor
// publishes; this part says when, times the conversions and keeps the versions.
//
// Confined to the volume actor's queue.
class VolumePublicationCadence {
 public:
  // Run on the clock's thread when the loop's period ended; it must bring the loop generation
  // back to the actor's queue, to takeTick.
  using TickWhenDue = std::function<void(std::uint64_t loopGeneration)>;

  VolumePublicationCadence(Clock& clock, PublishPolicy policy);
  ~VolumePublicationCadence();
  VolumePublicationCadence(const VolumePublicationCadence&) = delete;
  VolumePublicationCadence& operator=(const VolumePublicationCadence&) = delete;

  std::uint64_t indexVersion() const noexcept { return indexVersion_; }
  std::uint64_t lastPublishedVersion() const noexcept { return lastPublishedVersion_; }
  bool hasUnpublishedVersion() const noexcept { return lastPublishedVersion_ < indexVersion_; }
  bool hasUnpublishedMutations() const noexcept { return mutationsSinceLastPublish_ > 0; }

  void advanceIndexVersion() noexcept { indexVersion_ += 1; }
  // Counts one mutation; true when a publication is due now. `scanning`: a scan builder holds
  // the tree, which is published by the scan figures and the adaptive pacing.
  [[nodiscard]] bool countMutation(bool scanning);
  // The current index version is published; the mutation count starts again.
  void recordPublished() noexcept;

  // Converts the builder for a publication (ScanBuilderPublication) and records what it cost.
  ScanBuilder::FinalizedTree convert(ScanBuilder& builder, bool finalizes);
  // A new scan builder: its conversions start from no cost.
  void resetAdaptivePacing();
  // The viewer's pacing; none restores the policy's. True when it changed (the loop restarts).
  [[nodiscard]] bool setScanCadence(std::optional<ScanPublishCadence> cadence);

  // The publish loop: one period at a time, the scan period while a scan builder exists.
  void startLoop(bool scanning, const TickWhenDue& tickWhenDue);
  void stopLoop();
  // The loop's timer fired: true when that loop still runs.
  bool isCurrentLoop(std::uint64_t loopGeneration) const noexcept { return loopGeneration == loopGeneration_; }

  Clock::Duration loopPeriod(bool scanning) const;

 private:
  void recordConversionCost(Clock::Duration cost, Clock::TimePoint finishedAt);

  Clock& clock_;
  const PublishPolicy policy_;
  std::uint64_t indexVersion_ = 0;
  std::uint64_t lastPublishedVersion_ = 0;
  std::int64_t mutationsSinceLastPublish_ = 0;

  std::optional<ScanPublishCadence> scanCadence_;
  Clock::Duration costBackoff_{};
  std::optional<Clock::TimePoint> nextAdaptivePublicationAt_;
  std::optional<Clock::Duration> lastConversionDuration_;
  std::optional<Clock::TimePoint> lastConversionFinishedAt_;

  std::optional<DelayedTask> loopTimer_;
  std::uint64_t loopGeneration_ = 0;
};

}  // namespace quorrel
