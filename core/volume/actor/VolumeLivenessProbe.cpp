#include "core/volume/actor/VolumeLivenessProbe.h"

#include <string_view>
#include <utility>

#include "core/scanner/ScanIOBroker.h"
#include "core/volume/actor/VolumeActorLogger.h"
#include "platform/log/Logger.h"

namespace quorrel {
namespace {

constexpr Clock::Duration kProbeTimeout = std::chrono::seconds(5);
// Opening the root is local and quick; a file system that takes longer is not one to probe.
constexpr double kProvokeDeadlineSeconds = 5;

}  // namespace

VolumeLivenessProbe::VolumeLivenessProbe(Clock& clock, std::shared_ptr<SerialQueue> queue, VolumeLiveWatch& watch,
                                         WeakSelf weakSelf, std::function<bool()> isWatching,
                                         std::function<void()> watchIsDead, std::function<void(bool armed)> answered)
    : clock_(clock),
      queue_(std::move(queue)),
      watch_(watch),
      weakSelf_(std::move(weakSelf)),
      isWatching_(std::move(isWatching)),
      watchIsDead_(std::move(watchIsDead)),
      answered_(std::move(answered)) {}

void VolumeLivenessProbe::startLivenessProbe() {
  if (!std::exchange(pendingAfterScan_, false)) {
    return;
  }
  const std::shared_ptr<FSEventSource> source = watch_.source();
  if (!isWatching_() || !source) {
    return;
  }
  const std::uint64_t probe = ++probeCount_;
  watch_.awaitProbe(probe);
  ScanIOBroker broker(ScanIOPolicy::protectedTimeout(kProvokeDeadlineSeconds), clock_);
  // The queue is held until the answer is posted: the actor may be gone before the call returns.
  broker.performThen(
      {}, [source](const ScanIOControl&) { return source->provokeLivenessEvent(); }, queue_,
      [weakSelf = weakSelf_(), probe](ScanIOResult<bool> provoked) {
        if (const auto self = weakSelf.lock()) {
          self->armLivenessProbe(probe, provoked);
        }
      });
}

void VolumeLivenessProbe::armLivenessProbe(std::uint64_t probe, const ScanIOResult<bool>& provoked) {
  if (!isWatching_() || !watch_.awaitsProbe(probe)) {
    return;  // the watch stopped, a newer probe replaced this one, or its event came already
  }
  const bool armed = provoked.hasValue() && provoked.value();
  if (armed) {
    auto timedOut = [weakSelf = weakSelf_(), queue = queue_, probe] {
      queue->post([weakSelf, probe] {
        if (const auto self = weakSelf.lock()) {
          self->livenessProbeTimedOut(probe);
        }
      });
    };
    watch_.startProbeTimeout(clock_.scheduleAfter(kProbeTimeout, std::move(timedOut)));
  } else {
    watch_.cancelProbe();
    const std::string_view why =
        provoked.hasValue() ? "no event could be provoked on the root" : "the root did not answer in time";
    volumeActorLogger().info("Skipped FSEvents liveness probe: {}", logPublic(why));
  }
  if (answered_) {
    answered_(armed);
  }
}

void VolumeLivenessProbe::livenessProbeObserved(const FSEventFlags& batchFlags) {
  if (batchFlags.contains(FSEventFlag::livenessEvent) && watch_.observeProbe()) {
    volumeActorLogger().info("FSEvents liveness probe succeeded");
  }
}

void VolumeLivenessProbe::livenessProbeTimedOut(std::uint64_t probe) {
  if (!isWatching_() || !watch_.takeTimedOutProbe(probe)) {
    return;  // the watch is gone, the probe succeeded or a newer one replaced it
  }
  watchIsDead_();
}

void VolumeLivenessProbe::cancelLivenessProbe() { watch_.cancelProbe(); }

}  // namespace quorrel
