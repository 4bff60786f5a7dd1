/*
 * Starts scans and watches for the command line, reusing what the root already has before making
 * anything new. A scan or watch that needs admission asks crashLoopAttempts_ first, and because
 * that answer may come late, the state it depends on is checked again afterwards. Where an
 * existing actor is set to work, an attempt is begun and the actor is called from
 * afterScanCrashLoopEvidence. A viewer's actor can move into handles_ together with its lease and
 * grant, and giveViewerActorBack undoes that move.
 */
#include <utility>

#include "Quorrel/coordinator/AppCoordinator.h"

namespace quorrel {
// The command line's scan start: the root's viewer or running actor scans everything again;
// without one a snapshot-tier runtime is made. Never asks the user: a paused location is refused.
void AppCoordinator::startCommandLineScan(const VolumeInfo& volume, const std::string& rootPath,
                                          Reply<Rejection> reply) {
  // An open viewer restarts through its model, whose restart hook admits it.
  if (const auto viewer = viewerWindows_.viewer(volume.rootURL)) {
    // The model reports only whether the restart began, so false is answered with the paused
    // message.
    viewer->restartScan(ScanSource::commandLine, [weak = weak_from_this(), volume, rootPath,
                                                  reply = std::move(reply)](bool started) mutable {
      if (const auto self = weak.lock()) {
        reply(started ? std::nullopt : Rejection(self->crashLoopAttempts_.scanPausedMessage(volume, rootPath)));
      }
    });
    return;
  }
  // Remembered before the admission so that the callback can tell whether the root still has the
  // same actor.
  const std::shared_ptr<CoordinatedVolumeActor> existing = volumeActor(volume.rootURL);
  crashLoopAttempts_.admitScanForCrashLoopProtection(
      volume, ScanSource::commandLine,
      [weak = weak_from_this(), volume, rootPath, existing, reply = std::move(reply)](bool admitted) mutable {
        const auto self = weak.lock();
        if (!self) {
          return;
        }
        if (!admitted) {
          reply(self->crashLoopAttempts_.scanPausedMessage(volume, rootPath));
          return;
        }
        if (self->isShuttingDown_) {
          reply(CLIVolumeActionRejection::scanAuthorizationUnavailable(rootPath, volume.rootURL));
          return;
        }
        // If the actor was removed or replaced during the admission, the remembered one must not
        // be rescanned; the start then goes on to ensureVolumeActor as if there had been none.
        if (existing && existing == self->volumeActor(volume.rootURL)) {
          self->restartCommandLineScan(volume, existing, rootPath, std::move(reply));
          return;
        }
        const bool needsGrant = self->requiresAuthorizedRoots();
        const std::optional<AuthorizedRoot> root = needsGrant ? self->matchingAuthorizedRoot(volume) : std::nullopt;
        // An empty root has two meanings: no grant is needed, which is fine, or one is needed and
        // none matches, which is refused here.
        if (needsGrant && !root) {
          reply(CLIVolumeActionRejection::scanAuthorizationUnavailable(rootPath, volume.rootURL));
          return;
        }
        self->ensureVolumeActor(volume, ScanSource::commandLine, root, true,
                                [weak, volume, rootPath, reply = std::move(reply)](
                                    std::shared_ptr<CoordinatedVolumeActor> actor) mutable {
                                  const auto current = weak.lock();
                                  if (!current) {
                                    return;
                                  }
                                  if (!actor) {
                                    reply(CLIVolumeActionRejection::scanAuthorizationUnavailable(rootPath,
                                                                                                 volume.rootURL));
                                    return;
                                  }
                                  // Done only once there is an actor, so a failed start leaves a
                                  // running duplicate analysis alone.
                                  current->cancelDuplicateAnalysis(rootPath);
                                  reply(std::nullopt);
                                });
      });
}

// Scans everything again on a running actor. The steps are chained through callbacks: cancel the
// analysis, begin the attempt, rescan, read the status, record the start, reply.
void AppCoordinator::restartCommandLineScan(const VolumeInfo& volume,
                                            const std::shared_ptr<CoordinatedVolumeActor>& actor,
                                            const std::string& rootPath, Reply<Rejection> reply) {
  cancelDuplicateAnalysis(rootPath);
  crashLoopAttempts_.beginScanCrashLoopAttempt(actor, volume, ScanCrashLoopScanKind::manualFull, std::nullopt);
  // The actor is captured strongly through the whole chain, so it outlives the waits even if its
  // handle is removed.
  crashLoopAttempts_.afterScanCrashLoopEvidence([weak = weak_from_this(), volume, actor, rootPath, reply = std::move(reply)]() mutable {
    const auto self = weak.lock();
    if (!self) {
      return;
    }
    actor->rescan(self->mainQueue(), [weak, volume, actor, reply = std::move(reply)]() mutable {
      const auto current = weak.lock();
      if (!current) {
        return;
      }
      // The status is asked for after the rescan call has reported back, so it describes the new
      // scan and not the one before.
      actor->scanStatus(current->mainQueue(), [weak, volume, actor,
                                               reply = std::move(reply)](VolumeActorScanStatus status) mutable {
        const auto latest = weak.lock();
        if (!latest) {
          return;
        }
        // A rescan that already ended is not left for a status that may never come.
        if (status.scanState == VolumeScanState::complete && !status.scanActivity) {
          // Complete with no activity ends the attempt as completed, and aborted ends it as
          // interrupted. Complete with activity still going on, or any other state, leaves the
          // attempt open.
          latest->crashLoopAttempts_.endScanCrashLoopAttempt(actor, ScanCrashLoopAttemptOutcome::completed);
        } else if (status.scanState == VolumeScanState::aborted) {
          latest->crashLoopAttempts_.endScanCrashLoopAttempt(actor, ScanCrashLoopAttemptOutcome::interrupted);
        }
        latest->recordScanStarted(volume, ScanSource::commandLine,
                                  latest->usesSnapshotTier(volume) ? AnalyticsEvent::ScanTier::snapshot
                                                                   : AnalyticsEvent::ScanTier::liveLocal);
        // The reply says that the scan was started, so it is empty whatever state the status
        // shows.
        reply(std::nullopt);
      });
    });
  });
}

// The command line's watch start on a volume that can be watched: a live handle is refreshed, a
// snapshot one resumes, a viewer's own actor is taken over, and otherwise a live runtime starts.
void AppCoordinator::startCommandLineWatch(const VolumeInfo& volume, const std::string& rootPath,
                                           Reply<Rejection> reply) {
  // The order of the lookups matters: a handle is preferred to a viewer, and a new runtime is made
  // only if the root has neither.
  const std::string rootURL = volume.rootURL;
  if (const auto handle = handles_.find(rootURL); handle != handles_.end()) {
    const std::shared_ptr<CoordinatedVolumeActor> actor = handle->second.actor;
    // The tier is taken from the actor's own status and not from the copy in the handle.
    actor->scanStatus(mainQueue(), [weak = weak_from_this(), volume, rootPath, actor,
                                    reply = std::move(reply)](VolumeActorScanStatus status) mutable {
      const auto self = weak.lock();
      if (!self) {
        return;
      }
      if (status.tier == VolumeTier::liveLocal) {
        // A root already live needs no admission, since no scan is started; the reply waits until
        // the refresh is done.
        self->refreshRootFromActor(volume.rootURL, actor, [reply = std::move(reply)]() mutable { reply(std::nullopt); });
        return;
      }
      self->resumeCommandLineWatch(volume, actor, rootPath, false, std::move(reply));
    });
    return;
  }
  if (const auto viewer = viewerWindows_.viewer(rootURL)) {
    startCommandLineWatchOnViewer(volume, viewer, rootPath, std::move(reply));
    return;
  }
  crashLoopAttempts_.admitScanForCrashLoopProtection(
      volume, ScanSource::commandLine,
      [weak = weak_from_this(), volume, rootPath, reply = std::move(reply)](bool admitted) mutable {
        const auto self = weak.lock();
        if (!self) {
          return;
        }
        if (!admitted) {
          reply(self->crashLoopAttempts_.scanPausedMessage(volume, rootPath));
          return;
        }
        const bool needsGrant = self->requiresAuthorizedRoots();
        const std::optional<AuthorizedRoot> root = needsGrant ? self->matchingAuthorizedRoot(volume) : std::nullopt;
        if (needsGrant && !root) {
          reply(CLIVolumeActionRejection::scanAuthorizationUnavailable(rootPath, volume.rootURL));
          return;
        }
        self->beginScanRuntime(volume, ScanSource::commandLine, root, true);
        // beginScanRuntime's effect is judged by whether the root now has a handle; without one
        // the watch did not start.
        if (!self->handles_.contains(volume.rootURL)) {
          reply(CLIVolumeActionRejection::watchStartUnavailable(rootPath, volume.rootURL));
          return;
        }
        reply(std::nullopt);
      });
}

// Resumes live updates on the root's snapshot-tier handle. Refused admissions answer the paused
// reply, or, for a start that came through a viewer, that Watch could not resume.
void AppCoordinator::resumeCommandLineWatch(const VolumeInfo& volume,
                                            const std::shared_ptr<CoordinatedVolumeActor>& actor,
                                            const std::string& rootPath, bool throughViewer, Reply<Rejection> reply) {
  // Watching again counts as a scan for crash-loop purposes, so a resume needs admission just as a
  // fresh start does.
  crashLoopAttempts_.admitScanForCrashLoopProtection(
      volume, ScanSource::commandLine,
      [weak = weak_from_this(), volume, actor, rootPath, throughViewer,
       reply = std::move(reply)](bool admitted) mutable {
        const auto self = weak.lock();
        if (!self) {
          return;
        }
        if (!admitted) {
          // With throughViewer set, a refusal reads watchResumeUnavailable; without it, the caller
          // gets the paused message for the location.
          reply(throughViewer ? CLIVolumeActionRejection::watchResumeUnavailable(rootPath, volume.rootURL)
                              : self->crashLoopAttempts_.scanPausedMessage(volume, rootPath));
          return;
        }
        // The admission may have taken a while, so the actor must still be the one registered for
        // the root.
        if (self->isShuttingDown_ || !self->isActor(volume.rootURL, actor)) {
          reply(CLIVolumeActionRejection::watchResumeUnavailable(rootPath, volume.rootURL));
          return;
        }
        self->resumeAdmittedWatch(volume, ScanSource::commandLine, actor, true,
                                  [rootPath, rootURL = volume.rootURL, reply = std::move(reply)](bool resumed) mutable {
                                    reply(resumed ? std::nullopt
                                                  : Rejection(CLIVolumeActionRejection::watchResumeUnavailable(
                                                        rootPath, rootURL)));
                                  });
      });
}

void AppCoordinator::startCommandLineWatchOnViewer(const VolumeInfo& volume,
                                                   const std::shared_ptr<CoordinatedViewer>& viewer,
                                                   const std::string& rootPath, Reply<Rejection> reply) {
  // The handles are looked up again on the main queue: one may have appeared meanwhile.
  mainQueue().post([weak = weak_from_this(), volume, viewer = std::weak_ptr(viewer), rootPath,
                    reply = std::move(reply)]() mutable {
    // The viewer is held weakly across the post, so its window can close in between. That matters
    // only if no handle turns up below, which is why window is tested later than self.
    const auto self = weak.lock();
    const auto window = viewer.lock();
    if (!self) {
      return;
    }
    if (const auto handle = self->handles_.find(volume.rootURL); handle != self->handles_.end()) {
      // A handle that has gone live in the meantime already gives the caller what was asked for.
      if (handle->second.tier == VolumeTier::liveLocal) {
        reply(std::nullopt);
        return;
      }
      self->resumeCommandLineWatch(volume, handle->second.actor, rootPath, true, std::move(reply));
      return;
    }
    if (!window) {
      reply(CLIVolumeActionRejection::watchResumeUnavailable(rootPath, volume.rootURL));
      return;
    }
    // Passing false makes adoptViewerActor ask for admission itself, as none has been obtained on
    // this path.
    self->adoptViewerActor(volume, window, ScanSource::commandLine, false,
                           [rootPath, rootURL = volume.rootURL, reply = std::move(reply)](bool adopted) mutable {
                             reply(adopted ? std::nullopt
                                           : Rejection(CLIVolumeActionRejection::watchResumeUnavailable(rootPath,
                                                                                                        rootURL)));
                           });
  });
}

// Takes a viewer's own actor over into a handle with live updates; on any failure the viewer
// gets back its lease and grant and no handle is left.
void AppCoordinator::adoptViewerActor(const VolumeInfo& volume, const std::shared_ptr<CoordinatedViewer>& viewer,
                                      ScanSource source, bool admissionGranted, Reply<bool> adopted) {
  // One callback serves both cases below: it is called directly when admission was already
  // granted, or handed to the admission to be called with its answer.
  auto adopt = [weak = weak_from_this(), volume, viewer = std::weak_ptr(viewer),
                adopted = std::move(adopted)](bool admitted) mutable {
    const auto self = weak.lock();
    const auto window = viewer.lock();
    const std::shared_ptr<CoordinatedVolumeActor> actor = window ? window->volumeActor() : nullptr;
    // The test for an existing handle is essential: takeOverViewerActor uses insert_or_assign and
    // would replace a running actor's handle without notice.
    if (!self || !admitted || !actor || self->isShuttingDown_ || self->handles_.contains(volume.rootURL)) {
      adopted(false);
      return;
    }
    // The handle is registered before any waiting begins, because the later stages use isActor to
    // find out whether this takeover still stands.
    self->takeOverViewerActor(volume, *window, actor);
    self->crashLoopAttempts_.beginScanCrashLoopAttempt(actor, volume, ScanCrashLoopScanKind::fullRecovery, std::nullopt);
    self->crashLoopAttempts_.afterScanCrashLoopEvidence([weak, volume, viewer, actor, adopted = std::move(adopted)]() mutable {
      const auto current = weak.lock();
      // If the root's handle has changed, another owner is in charge, so the takeover stops and
      // does not touch the handle.
      if (!current || !current->isActor(volume.rootURL, actor)) {
        adopted(false);
        return;
      }
      actor->start(current->mainQueue(), [weak, volume, viewer, actor, adopted = std::move(adopted)]() mutable {
        const auto started = weak.lock();
        if (!started || !started->isActor(volume.rootURL, actor)) {
          adopted(false);
          return;
        }
        // Live updates are enabled only after start has reported back, and adoption counts as
        // successful only after the refresh that follows.
        actor->enableWatch(started->mainQueue(), [weak, volume, viewer, actor,
                                                  adopted = std::move(adopted)](bool enabled) mutable {
          const auto latest = weak.lock();
          if (!latest || !latest->isActor(volume.rootURL, actor)) {
            adopted(false);
            return;
          }
          if (!enabled) {
            // The attempt is closed as unavailable before the actor goes back, so a watch that
            // could not be enabled does not remain as an open attempt.
            latest->crashLoopAttempts_.endScanCrashLoopAttempt(actor, ScanCrashLoopAttemptOutcome::unavailable);
            latest->giveViewerActorBack(volume.rootURL);
            adopted(false);
            return;
          }
          latest->refreshRootFromActor(volume.rootURL, actor,
                                       [adopted = std::move(adopted)]() mutable { adopted(true); });
        });
      });
    });
  };
  if (admissionGranted) {
    adopt(true);
  } else {
    crashLoopAttempts_.admitScanForCrashLoopProtection(volume, source, std::move(adopt));
  }
}

// Builds a handle around the viewer's actor and moves the root's access rights over to it. The
// handle begins at the snapshot tier, since live updates are not yet on.
void AppCoordinator::takeOverViewerActor(const VolumeInfo& volume, const CoordinatedViewer& viewer,
                                         const std::shared_ptr<CoordinatedVolumeActor>& actor) {
  const std::string rootURL = volume.rootURL;
  VolumeActorHandle handle = VolumeActorHandle::make(volume, actor, VolumeTier::snapshot, VolumeActorHandleStatus::idle,
                                                     std::nullopt, std::nullopt, std::nullopt);
  // The viewer's current status is carried over so that the handle does not start out blank.
  handle.lastScanStatus = viewerScanStatusSummary(viewer);
  const VolumeActorScanStatus& last = *handle.lastScanStatus;
  // Must be read before the next statement: last refers into handle, which is moved from there.
  const bool scanning = last.isActive();
  handles_.insert_or_assign(rootURL, std::move(handle));
  noteScanAccessed(rootURL, services_.clock->now());
  registerScanWork(rootURL, scanning);
  // A lease has one owner, so it is taken out of the viewer records and not copied. A root without
  // a lease skips this.
  if (std::unique_ptr<SecurityScopeAccessLease> lease = viewerRecords_.takeAccessLease(rootURL)) {
    handleAccessLeases_.insert_or_assign(rootURL, std::move(lease));
  }
  // Unlike the lease, the grant ID is copied, and the viewer records keep their entry.
  if (const auto grant = viewerRecords_.grantIDs().find(rootURL); grant != viewerRecords_.grantIDs().end()) {
    handleAuthorizedRootIDs_.insert_or_assign(rootURL, grant->second);
  }
}

// Reverses takeOverViewerActor for a root whose watch could not be enabled. The handle and its
// scan work go first, then lease and grant return to the viewer records.
void AppCoordinator::giveViewerActorBack(const std::string& rootURL) {
  handles_.erase(rootURL);
  registerScanWork(rootURL, false);
  // extract removes the entry and hands over its contents in one step, so the lease is never
  // released on the way. For a root without an entry it yields an empty node and nothing is kept.
  if (auto lease = handleAccessLeases_.extract(rootURL)) {
    viewerRecords_.keepAccessLease(rootURL, std::move(lease.mapped()));
  }
  if (auto grant = handleAuthorizedRootIDs_.extract(rootURL)) {
    viewerRecords_.keepGrantID(rootURL, std::move(grant.mapped()));
  }
}

}  // namespace quorrel
