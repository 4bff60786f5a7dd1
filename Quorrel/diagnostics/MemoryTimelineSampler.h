#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "Quorrel/diagnostics/MemoryTimelineRecords.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/DelayedTask.h"
#include "platform/dispatch/SerialQueue.h"

namespace quorrel {

// Takes the memory timeline's readings off the main queue. On a queue of its own it runs one
// repeating timer, buffers the timed readings until the owner collects them (asking once per
// batch through `scheduleDelivery`), and takes an immediate boundary reading on request, handing
// it back through a reply rather than making anyone wait. One sampler serves one collection
// period: once stopped it is never reused.
class MemoryTimelineSampler : public std::enable_shared_from_this<MemoryTimelineSampler> {
 public:
  using Reader = std::function<std::optional<MemoryTimelineMemoryReading>()>;
  using WallClock = std::function<Timestamp()>;
  using BoundaryReply = std::function<void(std::optional<MemoryTimelineSamplerObservation>)>;

  static constexpr std::string_view queueLabel = "ca.norrick.Quorrel.memory-timeline-sampler";
  static constexpr std::size_t handoffCapacity = 256;
  // A boundary reading this soon after any reading adds nothing.
  static constexpr std::chrono::milliseconds boundarySpacing{250};

  // `clock` times the timer; `now` dates the readings; `scheduleDelivery` runs on the sampler's
  // queue and must only post.
  static std::shared_ptr<MemoryTimelineSampler> make(Clock& clock, WallClock now, Reader reader,
                                                     std::function<void()> scheduleDelivery);
  ~MemoryTimelineSampler();
  MemoryTimelineSampler(const MemoryTimelineSampler&) = delete;
  MemoryTimelineSampler& operator=(const MemoryTimelineSampler&) = delete;

  // The timer's period for an interval in seconds: whole milliseconds (halves away from zero),
  // at least 1 ms; not-a-number counts as 0 and beyond a day as a day.
  static Clock::Duration timerPeriod(double intervalSeconds);

  // Starts or retimes the repeating timer, waiting for the sampler's queue; the same period keeps
  // the running timer and its phase. Never from the sampler's own queue.
  void configure(double intervalSeconds);
  // An immediate reading, handed to `reply` on the sampler's queue; nothing when a reading was
  // taken less than `boundarySpacing` earlier. It never enters the buffer.
  void readBoundaryObservation(BoundaryReply reply);
  // Every buffered reading, oldest first; the next reading asks for delivery again.
  std::vector<MemoryTimelineSamplerObservation> takePendingObservations();
  // Cancels the timer and drops the buffer, waiting for the sampler's queue. Never from that queue.
  void stop();

  // The timer's bookkeeping, read on the sampler's queue: every retiming and the stop advance the
  // generation; the period is 0 before the first configuration and after the stop.
  struct TimerState {
    std::uint64_t generation = 0;
    Clock::Duration period{0};
  };
  TimerState timerState();

 private:
  MemoryTimelineSampler(Clock& clock, WallClock now, Reader reader, std::function<void()> scheduleDelivery);
  void arm(Clock::TimePoint deadline, std::uint64_t generation);
  void timerFired(Clock::TimePoint deadline, std::uint64_t generation);
  void enqueue(MemoryTimelineSamplerObservation observation);

  Clock& clock_;
  const WallClock now_;
  const Reader reader_;
  const std::function<void()> scheduleDelivery_;
  SerialQueue queue_;

  // Confined to queue_.
  std::optional<DelayedTask> timer_;
  std::uint64_t configurationGeneration_ = 0;
  Clock::Duration period_{0};
  std::optional<Timestamp> lastProcessReadAt_;

  std::mutex pendingMutex_;
  std::vector<MemoryTimelineSamplerObservation> pendingObservations_;  // guarded by pendingMutex_
  bool deliveryIsScheduled_ = false;                                   // guarded by pendingMutex_
};

}  // namespace quorrel
