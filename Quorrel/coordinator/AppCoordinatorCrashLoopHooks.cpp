/*
 * Ties a viewer's own scans to the coordinator's crash-loop protection. The viewer calls a hook
 * before a restart or targeted scan and waits for its answer, true to go ahead and false to stay
 * put, and calls another when a targeted scan has finished. Restarts pass through
 * scanCrashLoopWillRestartScan, which also cancels duplicate analysis; the targeted hooks go
 * straight to crashLoopAttempts_.
 */
#include <utility>

#include "Quorrel/coordinator/AppCoordinator.h"
#include "platform/fs/FilePath.h"

namespace quorrel {

// A viewer's own rescans pass the same admission and leave the same evidence as any other scan.
// The hooks hold the coordinator and the actor weakly: once either is gone they let everything
// through and record nothing.
void AppCoordinator::installScanCrashLoopHooks(CoordinatedViewer& viewer,
                                               const std::shared_ptr<CoordinatedVolumeActor>& actor,
                                               const std::string& rootPath) {
  // Strong captures would keep the coordinator and the actor alive for as long as the viewer holds
  // its hooks.
  const std::weak_ptr<AppCoordinator> weak = weak_from_this();
  const std::weak_ptr<CoordinatedVolumeActor> weakActor = actor;
  viewer.installScanCrashLoopHooks({
      .willRestartScan =
          [weak, weakActor, rootPath](ScanSource source, ViewerScanCrashLoopHooks::Answer answer) {
            // Both are locked before either is used, which keeps them alive until this call
            // returns.
            const auto self = weak.lock();
            const auto current = weakActor.lock();
            if (!self || !current) {
              answer(true);
              return;
            }
            self->scanCrashLoopWillRestartScan(current, rootPath, source, std::move(answer));
          },
      .willBeginTargetedScan =
          [weak, weakActor](const std::vector<std::string>& paths, ScanSource source,
                            ViewerScanCrashLoopHooks::Answer answer) {
            const auto self = weak.lock();
            const auto current = weakActor.lock();
            if (!self || !current) {
              answer(true);
              return;
            }
            self->crashLoopAttempts_.scanCrashLoopWillBeginTargetedScan(current, paths, source, std::move(answer));
          },
      .didFinishTargetedScan =
          [weak, weakActor](VolumeTargetedRescanOutcome outcome) {
            const auto self = weak.lock();
            const auto current = weakActor.lock();
            // This hook reports only and has no answer to give, so there is nothing to do when
            // either is gone.
            if (self && current) {
              self->crashLoopAttempts_.scanCrashLoopDidFinishTargetedScan(current, outcome);
            }
          },
  });
}

// Answers whether the viewer may restart. On an admitted restart the order is cancel the analysis,
// begin the attempt, then answer true.
void AppCoordinator::scanCrashLoopWillRestartScan(const std::shared_ptr<CoordinatedVolumeActor>& actor,
                                                  const std::string& rootPath, ScanSource source,
                                                  ViewerScanCrashLoopHooks::Answer answer) {
  // The standardized root serves as the key for the viewer record when the actor itself has no
  // volume info.
  const std::optional<VolumeInfo> volume = scanCrashLoopVolumeInfo(actor, standardizePath(rootPath));
  // Without a volume there is nothing to check an admission against, so the restart is allowed and
  // no attempt is begun.
  if (!volume) {
    cancelDuplicateAnalysis(rootPath);
    answer(true);
    return;
  }
  crashLoopAttempts_.admitScanForCrashLoopProtection(
      *volume, source,
      [weak = weak_from_this(), weakActor = std::weak_ptr(actor), volume = *volume, rootPath,
       answer = std::move(answer)](bool admitted) mutable {
        const auto self = weak.lock();
        const auto current = weakActor.lock();
        if (!self || !current || !admitted) {
          // Passing admitted on covers two cases: false is a refusal, while true with the
          // coordinator or actor gone lets the viewer restart without an attempt.
          answer(admitted);  // a refusal cancels nothing
          return;
        }
        self->cancelDuplicateAnalysis(rootPath);
        self->crashLoopAttempts_.beginScanCrashLoopAttempt(current, volume, ScanCrashLoopScanKind::manualFull, std::nullopt);
        // The viewer restarts on this answer, so giving it any earlier would let the scan run
        // ahead of its evidence.
        self->crashLoopAttempts_.afterScanCrashLoopEvidence([answer = std::move(answer)]() mutable { answer(true); });
      });
}

}  // namespace quorrel
