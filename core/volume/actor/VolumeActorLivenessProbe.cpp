#include <algorithm>
#include <cerrno>

#include "core/scanner/ScanIOBroker.h"
#include "core/volume/actor/VolumeActor.h"
#include "core/volume/actor/VolumeActorLogger.h"
#include "core/volume/watch/LivenessProbeFile.h"
#include "platform/log/Logger.h"
#include "platform/random/Uuid.h"

namespace quorrel {

namespace liveness_probe_detail {

constexpr Clock::Duration kProbeTimeout = std::chrono::seconds(5);
// The write is local and tiny; a file system that takes longer is not one to probe.
constexpr double kProbeWriteDeadlineSeconds = 5;

}  // namespace liveness_probe_detail

void VolumeActor::startLivenessProbe() {
  if (!std::exchange(pendingLivenessProbeAfterScan_, false)) {
    return;
  }
  if (tier_ != VolumeTier::liveLocal || isShuttingDown_ || !watch_.source()) {
    return;
  }
  if (!configuration_.allowsLivenessProbe || !configuration_.allowsLivenessProbe()) {
    volumeActorLogger().info("Skipped FSEvents liveness probe: filesystem writes are disabled");
    return;
  }
  cancelLivenessProbe();
  const std::string itemName = std::string(livenessProbePrefix) + "-" + Uuid::random().text();
  ScanIOBroker broker(ScanIOPolicy::protectedTimeout(liveness_probe_detail::kProbeWriteDeadlineSeconds), clock_);
  // The queue is held until the answer is posted: the actor may be gone before the call returns.
  broker.performThen(
      {}, [rootPath = configuration_.rootPath, itemName](const ScanIOControl&) {
        return LivenessProbeFile::writeAndRemove(rootPath, itemName);
      },
      queue_, [weakActor = weak_from_this()](ScanIOResult<LivenessProbeFile::Result> written) {
        if (auto actor = weakActor.lock()) {
          actor->armLivenessProbe(written);
        }
      });
}

void VolumeActor::armLivenessProbe(const ScanIOResult<LivenessProbeFile::Result>& written) {
  if (tier_ != VolumeTier::liveLocal || isShuttingDown_) {
    return;  // the watch stopped while the probe was written
  }
  if (!written.hasValue()) {
    volumeActorLogger().info("Skipped FSEvents liveness probe: write failed category={} code={}", logPublic("posix"),
                             logPublic(ETIMEDOUT));
    return;
  }
  if (std::holds_alternative<LivenessProbeFile::NoWritableLocation>(written.value())) {
    volumeActorLogger().info("Skipped FSEvents liveness probe: no writable probe location");
    return;
  }
  if (const auto* failed = std::get_if<LivenessProbeFile::WriteFailed>(&written.value())) {
    if (failed->createdDirectoryPath) {
      watch_.noteProbeDirectory(*failed->createdDirectoryPath);
    }
    volumeActorLogger().info("Skipped FSEvents liveness probe: write failed category={} code={}", logPublic("posix"),
                             logPublic(failed->error));
    return;
  }
  const auto& probe = std::get<LivenessProbeFile::Written>(written.value());
  if (probe.createdDirectoryPath) {
    watch_.noteProbeDirectory(*probe.createdDirectoryPath);
  }
  watch_.armProbe(probe.itemPath, clock_.scheduleAfter(
      liveness_probe_detail::kProbeTimeout,
      [weakActor = weak_from_this(), queue = queue_, path = probe.itemPath] {
        queue->post([weakActor, path] {
          if (auto actor = weakActor.lock()) {
            actor->livenessProbeTimedOut(path);
          }
        });
      }));
  if (hooks_.livenessProbeArmed) {
    hooks_.livenessProbeArmed(probe.itemPath);
  }
}

void VolumeActor::livenessProbeObserved(const std::vector<FSDelta>& deltas) {
  if (watch_.observeProbe(deltas)) {
    volumeActorLogger().info("FSEvents liveness probe succeeded");
  }
}

void VolumeActor::livenessProbeTimedOut(const std::string& path) {
  if (tier_ != VolumeTier::liveLocal || isShuttingDown_ || !watch_.takeTimedOutProbe(path)) {
    return;  // the watch is gone, the probe succeeded or a newer one replaced it
  }
  stopWatch(std::string(livenessProbeDeadReason), true);
}

void VolumeActor::cancelLivenessProbe() { watch_.cancelProbe(); }

}  // namespace quorrel
