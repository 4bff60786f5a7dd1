#include <algorithm>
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
  const std::weak_ptr<AppCoordinator> weak = weak_from_this();
  const std::weak_ptr<CoordinatedVolumeActor> weakActor = actor;
  viewer.installScanCrashLoopHooks({
      .willRestartScan =
          [weak, weakActor, rootPath](ScanSource source, ViewerScanCrashLoopHooks::Answer answer) {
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
            self->scanCrashLoopWillBeginTargetedScan(current, paths, source, std::move(answer));
          },
      .didFinishTargetedScan =
          [weak, weakActor](VolumeTargetedRescanOutcome outcome) {
            const auto self = weak.lock();
            const auto current = weakActor.lock();
            if (self && current) {
              self->scanCrashLoopDidFinishTargetedScan(current, outcome);
            }
          },
  });
}

void AppCoordinator::scanCrashLoopWillRestartScan(const std::shared_ptr<CoordinatedVolumeActor>& actor,
                                                  const std::string& rootPath, ScanSource source,
                                                  ViewerScanCrashLoopHooks::Answer answer) {
  const std::optional<VolumeInfo> volume = scanCrashLoopVolumeInfo(actor, standardizePath(rootPath));
  if (!volume) {
    cancelDuplicateAnalysis(rootPath);
    answer(true);
    return;
  }
  admitScanForCrashLoopProtection(
      *volume, source,
      [weak = weak_from_this(), weakActor = std::weak_ptr(actor), volume = *volume, rootPath,
       answer = std::move(answer)](bool admitted) mutable {
        const auto self = weak.lock();
        const auto current = weakActor.lock();
        if (!self || !current || !admitted) {
          answer(admitted);  // a refusal cancels nothing
          return;
        }
        self->cancelDuplicateAnalysis(rootPath);
        self->beginScanCrashLoopAttempt(current, volume, ScanCrashLoopScanKind::manualFull, std::nullopt);
        self->afterScanCrashLoopEvidence([answer = std::move(answer)]() mutable { answer(true); });
      });
}

void AppCoordinator::scanCrashLoopWillBeginTargetedScan(const std::shared_ptr<CoordinatedVolumeActor>& actor,
                                                        const std::vector<std::string>& paths, ScanSource source,
                                                        ViewerScanCrashLoopHooks::Answer answer) {
  const std::optional<VolumeInfo> known = scanCrashLoopVolumeInfo(actor, std::nullopt);
  const std::string fallback = known ? known->rootURL : paths.empty() ? std::string("/") : paths.front();
  const std::optional<VolumeInfo> volume = scanCrashLoopVolumeInfo(actor, standardizePath(fallback));
  if (!volume) {
    answer(true);
    return;
  }
  // The first item in text order is the one named as being read.
  const std::optional<std::string> first =
      paths.empty() ? std::nullopt : std::optional(*std::ranges::min_element(paths));
  admitScanForCrashLoopProtection(
      *volume, source,
      [weak = weak_from_this(), weakActor = std::weak_ptr(actor), volume = *volume, first,
       answer = std::move(answer)](bool admitted) mutable {
        const auto self = weak.lock();
        const auto current = weakActor.lock();
        if (!self || !current || !admitted) {
          answer(admitted);
          return;
        }
        self->beginScanCrashLoopAttempt(current, volume, ScanCrashLoopScanKind::targetedRecovery, first);
        self->afterScanCrashLoopEvidence([answer = std::move(answer)]() mutable { answer(true); });
      });
}

void AppCoordinator::scanCrashLoopDidFinishTargetedScan(const std::shared_ptr<CoordinatedVolumeActor>& actor,
                                                        VolumeTargetedRescanOutcome outcome) {
  if (outcome != VolumeTargetedRescanOutcome::started) {
    endUnstartedTargetedAttempt(actor, outcome);
    return;
  }
  // A rescan that already finished would otherwise wait for a status that may never come.
  actor->scanStatus(mainQueue(), [weak = weak_from_this(), weakActor = std::weak_ptr(actor)](
                                     VolumeActorScanStatus status) {
    const auto self = weak.lock();
    const auto current = weakActor.lock();
    if (self && current && !status.isActive()) {
      self->endScanCrashLoopAttempt(current, ScanCrashLoopAttemptOutcome::completed);
    }
  });
}

void AppCoordinator::handleCLIRescanOutcome(const std::shared_ptr<CoordinatedVolumeActor>& actor,
                                            VolumeTargetedRescanOutcome outcome, bool isFileTarget) {
  if (outcome != VolumeTargetedRescanOutcome::started) {
    endUnstartedTargetedAttempt(actor, outcome);
  } else if (isFileTarget) {
    // One file is read at once; a folder's rescan is followed through the actor's status.
    endScanCrashLoopAttempt(actor, ScanCrashLoopAttemptOutcome::completed);
  }
}

void AppCoordinator::endUnstartedTargetedAttempt(const std::shared_ptr<CoordinatedVolumeActor>& actor,
                                                 VolumeTargetedRescanOutcome outcome) {
  if (outcome == VolumeTargetedRescanOutcome::escalatedToFullRescan) {
    if (const std::optional<VolumeInfo> volume = scanCrashLoopVolumeInfo(actor, std::nullopt)) {
      beginScanCrashLoopAttempt(actor, *volume, ScanCrashLoopScanKind::fullRecovery, std::nullopt);
    }
    return;
  }
  // Nothing started: an attempt that never saw its scan run ends here; one that did is left to
  // the actor's status.
  if (const auto attempt = scanCrashLoopAttempt(actor); attempt && !attempt->hasObservedActiveScan) {
    endScanCrashLoopAttempt(actor, ScanCrashLoopAttemptOutcome::interrupted);
  }
}

}  // namespace quorrel
