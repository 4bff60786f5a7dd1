#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "core/volume/records/VolumeActorScanStatus.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/DelayedTask.h"

namespace quorrel {

// The pacing of a volume's scan-status deliveries to its sink and presentation subscribers: at
// most one per 100 ms unless a change forces one, and one asked for inside that window is made
// once, when it ends. It owns the sink, the pending flush and the time of the last delivery, and
// says when a delivery is due; the actor makes it, since only it can tell the status.
//
// Confined to the volume actor's queue.
class VolumeStatusDelivery {
 public:
  using Sink = std::function<void(const VolumeActorScanStatus&)>;
  // Run on the clock's thread when a scheduled flush is due; it must bring the generation back
  // to the actor's queue, to takeDueFlush.
  using FlushWhenDue = std::function<void(std::uint64_t flushGeneration)>;

  explicit VolumeStatusDelivery(Clock& clock);
  ~VolumeStatusDelivery();
  VolumeStatusDelivery(const VolumeStatusDelivery&) = delete;
  VolumeStatusDelivery& operator=(const VolumeStatusDelivery&) = delete;

  const Sink& sink() const noexcept { return sink_; }
  // Clearing the sink while nobody subscribes drops the pending flush and the pacing.
  void setSink(Sink sink, bool hasSubscribers);
  // The last subscriber left: with no sink either, nobody is left to tell, so the pending flush
  // and the pacing go (a flush would only advance revisions and hold the next first status back).
  void lastSubscriberLeft();

  // True when a delivery is due now, which the caller then makes; a later one is scheduled here.
  [[nodiscard]] bool requestDelivery(bool force, bool hasSubscribers, const FlushWhenDue& flushWhenDue);
  // The flush timer of `flushGeneration` fired: true when its delivery is still due.
  [[nodiscard]] bool takeDueFlush(std::uint64_t flushGeneration);
  void cancelPending();

  bool hasPendingFlush() const noexcept { return pendingFlush_.has_value(); }

 private:
  Clock& clock_;
  Sink sink_;
  std::optional<DelayedTask> pendingFlush_;
  std::uint64_t flushGeneration_ = 0;
  std::optional<Clock::TimePoint> lastDelivery_;
};

}  // namespace quorrel
