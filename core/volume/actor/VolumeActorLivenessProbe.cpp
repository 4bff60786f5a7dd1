#include "core/scanner/ScanIOBroker.h"
#include "core/volume/actor/VolumeActor.h"
#include "core/volume/actor/VolumeActorLogger.h"
#include "platform/log/Logger.h"

namespace quorrel {

namespace liveness_probe_detail {

constexpr Clock::Duration kProbeTimeout = std::chrono::seconds(5);
// Opening the root is local and quick; a file system that takes longer is not one to probe.
constexpr double kProvokeDeadlineSeconds = 5;

}  // namespace liveness_probe_detail

void VolumeActor::startLivenessProbe() {
  if (!std::exchange(pendingLivenessProbeAfterScan_, false)) {
    return;
  }
  const std::shared_ptr<FSEventSource> source = watch_.source();
  if (tier_ != VolumeTier::liveLocal || isShuttingDown_ || !source) {
    return;
  }
  const std::uint64_t probe = ++livenessProbeCount_;
  watch_.awaitProbe(probe);
  ScanIOBroker broker(ScanIOPolicy::protectedTimeout(liveness_probe_detail::kProvokeDeadlineSeconds), clock_);
  // The queue is held until the answer is posted: the actor may be gone before the call returns.
  broker.performThen(
      {}, [source](const ScanIOControl&) { return source->provokeLivenessEvent(); }, queue_,
      [weakActor = weak_from_this(), probe](ScanIOResult<bool> provoked) {
        if (auto actor = weakActor.lock()) {
          actor->armLivenessProbe(probe, provoked);
        }
      });
}

void VolumeActor::armLivenessProbe(std::uint64_t probe, const ScanIOResult<bool>& provoked) {
  if (tier_ != VolumeTier::liveLocal || isShuttingDown_ || !watch_.awaitsProbe(probe)) {
    return;  // the watch stopped, a newer probe replaced this one, or its event came already
  }
  const bool armed = provoked.hasValue() && provoked.value();
  if (armed) {
    auto timedOut = [weakActor = weak_from_this(), queue = queue_, probe] {
      queue->post([weakActor, probe] {
        if (auto actor = weakActor.lock()) {
          actor->livenessProbeTimedOut(probe);
        }
      });
    };
    watch_.startProbeTimeout(clock_.scheduleAfter(liveness_probe_detail::kProbeTimeout, std::move(timedOut)));
  } else {
    watch_.cancelProbe();
    const std::string_view why =
        provoked.hasValue() ? "no event could be provoked on the root" : "the root did not answer in time";
    volumeActorLogger().info("Skipped FSEvents liveness probe: {}", logPublic(why));
  }
  if (hooks_.livenessProbeAnswered) {
    hooks_.livenessProbeAnswered(armed);
  }
}

void VolumeActor::livenessProbeObserved(const FSEventFlags& batchFlags) {
  if (batchFlags.contains(FSEventFlag::livenessEvent) && watch_.observeProbe()) {
    volumeActorLogger().info("FSEvents liveness probe succeeded");
  }
}

void VolumeActor::livenessProbeTimedOut(std::uint64_t probe) {
  if (tier_ != VolumeTier::liveLocal || isShuttingDown_ || !watch_.takeTimedOutProbe(probe)) {
    return;  // the watch is gone, the probe succeeded or a newer one replaced it
  }
  stopWatch(std::string(livenessProbeDeadReason), true);
}

void VolumeActor::cancelLivenessProbe() { watch_.cancelProbe(); }

}  // namespace quorrel
