/*
 * Runs the scans and path reads that a recovery needs and brings their answers back to the actor's
 * queue. A recovery scan is throttled and pumped event by event to the caller's handlers, while
 * examineReplay looks at changed paths again and again until no newer change is waiting. Blocking
 * reads go through a ScanIOBroker with a deadline, so the queue does not wait on the disk.
 */
#include <sys/stat.h>

#include <cerrno>
#include <unordered_set>

#include "core/scanner/ScanIOBroker.h"
#include "core/volume/actor/ScanEventPump.h"
#include "core/volume/actor/VolumeActor.h"
#include "core/volume/recovery/SampledRecoveryScanThrottle.h"

namespace quorrel {
namespace recovery_scan_detail {

constexpr double kPathReadDeadlineSeconds = 10;

}  // namespace recovery_scan_detail

// A configured throttle wins. Without one, the volumes that have none configured share a single
// throttle.
std::shared_ptr<RecoveryScanThrottle> VolumeActor::recoveryScanThrottle() const {
  if (configuration_.recoveryScanThrottle) {
    return configuration_.recoveryScanThrottle;
  }
  return SampledRecoveryScanThrottle::shared();
}

// A stream that ended without a completion counts as cancelled, not as failed.
ScanEventBufferDiagnosticState VolumeActor::recoveryDiagnosticState(const std::optional<ScanCompletion>& terminal) {
  if (!terminal || terminal->kind == ScanCompletion::Kind::cancelled) {
    return ScanEventBufferDiagnosticState::cancelled;
  }
  return terminal->kind == ScanCompletion::Kind::completed ? ScanEventBufferDiagnosticState::completed
                                                           : ScanEventBufferDiagnosticState::failed;
}

void VolumeActor::runRecoveryScan(Scanner scanner, std::stop_token stop, ScanEventBufferDiagnosticKind kind,
                                  RecoveryEventHandler onEvent, RecoveryEndHandler onEnd) {
  // The hook runs before folder watching and the throttle are set, so a throttle it sets is
  // overwritten. In startScanner the hook comes last.
  if (hooks_.configureRecoveryScanner) {
    hooks_.configureRecoveryScanner(scanner);
  }
  const bool recordsMetrics =
      configuration_.pipelineDiagnosticsEnabledProvider && configuration_.pipelineDiagnosticsEnabledProvider();
  // A folder the first scan never listed (it ended early) is watched when a recovery lists it.
  letScannerWatchFolders(scanner);
  scanner.recoveryThrottle = recoveryScanThrottle();
  ScanEventStream stream = scanner.events(recordsMetrics);
  std::optional<Uuid> diagnosticsIdentifier;
  if (stream.metricsStore) {
    diagnosticsIdentifier = scanBufferDiagnosticsStore_.begin(kind, stream.metricsStore);
  }
  ScanEventPump::start(
      std::move(stream), queue_, std::move(stop),
      [weakActor = weak_from_this(), onEvent = std::move(onEvent)](ScanEvent& event) mutable {
        auto actor = weakActor.lock();
        return actor && onEvent(event);
      },
      hooks_.recoveryScanEvent,
      [weakActor = weak_from_this(), onEnd = std::move(onEnd), diagnosticsIdentifier]() mutable {
        // With the actor gone, onEnd is not called at all, so cleanup that must happen cannot rest
        // on it.
        if (auto actor = weakActor.lock()) {
          onEnd(diagnosticsIdentifier);
        }
      });
}

// The reply is called on the queue even if the actor has gone; a caller that touches the actor has
// to check, as RecoveryHost does.
void VolumeActor::readPathStatus(const std::string& path, std::stop_token stop,
                                 std::move_only_function<void(ScanIOResult<WatchPathStatus>)> reply) {
  ScanIOBroker broker(ScanIOPolicy::protectedTimeout(recovery_scan_detail::kPathReadDeadlineSeconds), clock_);
  // The queue is held until the answer is posted: the actor may be gone before the call returns.
  broker.performThen(
      std::move(stop),
      [path](const ScanIOControl&) { return VolumeWatchBatch::lstatPath(path); },
      queue_, std::move(reply));
}

// Calls done with the final list, or with null when the replay is given up. Deltas for a, b, a
// cause reads of a and b; if the buffer then holds c, the list becomes a, b, a, c and the three
// paths are all read again.
void VolumeActor::examineReplay(std::vector<FSDelta> deltas, ReplayBuffer buffer, std::function<bool()> stillWanted,
                                ReplayReady done) {
  if (deltas.empty()) {
    done(&deltas);
    return;
  }
  std::vector<std::string> paths;
  std::unordered_set<std::string> seen;
  for (const FSDelta& delta : deltas) {
    // Only the reads are free of duplicates; the deltas keep their repeats and their order.
    if (seen.insert(delta.path).second) {
      paths.push_back(delta.path);
    }
  }
  auto examine = [paths = std::move(paths)](const ScanIOControl&) { return VolumeWatchBatch::lstatEach(paths); };
  ScanIOBroker broker(ScanIOPolicy::protectedTimeout(watchPathStatusTimeoutSeconds), clock_);
  // The queue is held until the answer is posted: the actor may be gone before the call returns.
  broker.performThen(
      {}, std::move(examine), queue_,
      [weakActor = weak_from_this(), deltas = std::move(deltas), buffer,
       stillWanted = std::move(stillWanted), done = std::move(done)](ScanIOResult<VolumeWatchBatch::PathStatuses> examined) mutable {
        auto actor = weakActor.lock();
        // Here done is not called, neither with a list nor with null.
        if (!actor) {
          return;
        }
        if (!stillWanted()) {
          done(nullptr);
          return;
        }
        if (!examined.hasValue()) {
          // An unanswered read stops a live watch, but not one already degraded, whose first
          // reason is kept.
          if (actor->tier_ == VolumeTier::liveLocal && !actor->degradationReason_) {
            actor->stopWatch(std::string(watchPathsUnansweredReason), true);
          }
          done(nullptr);
          return;
        }
        // Changes that arrived while the paths were looked at are examined with them first.
        BoundedFSDeltaAccumulator::Drained newer = buffer->drain();
        // After an overflow the drained changes are no longer the full set, so the replay is given
        // up.
        if (newer.overflowed) {
          done(nullptr);
          return;
        }
        if (!newer.deltas.empty()) {
          deltas.insert(deltas.end(), newer.deltas.begin(), newer.deltas.end());
          actor->examineReplay(std::move(deltas), buffer, std::move(stillWanted), std::move(done));
          return;
        }
        // The pointer leads into this callback's own state, so done must use or move the list
        // before it returns.
        actor->watchBatch_.applyExamined(std::move(examined).value(), [&] { done(&deltas); });
      });
}

}  // namespace quorrel
