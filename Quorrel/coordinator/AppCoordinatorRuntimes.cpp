/*
 * Runs the life of a root's scan: it creates the volume actor and its handle, turns a retained
 * snapshot into a live watch, and takes everything down in releaseScan. A start tries a retained
 * handle first, then an open viewer's own actor, and creates a runtime only when neither is there.
 * handles_ is the shared table; actor calls answer later, so their replies lock a weak coordinator
 * and check that the root still belongs to the same actor before changing its state. The
 * presentation task and enableWatch wait for the crash-loop evidence callback, after the attempt
 * has begun. Access leases are held until the last retiring actor has shut down.
 */
#include <algorithm>
#include <utility>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/coordinator/AppCoordinator.h"
#include "Quorrel/coordinator/CoordinatorVolumeRules.h"
#include "platform/fs/FilePath.h"
#include "platform/text/UnicodeText.h"

namespace quorrel {
namespace {

// The built-in rules the user left on and the user's own patterns, as the settings hold them now.
ExclusionRules exclusionRulesInForce(const UserDefaults& defaults, const std::string& canonicalPath) {
  // Copied into a set with std::less<> because that is a different type from the plain
  // std::set<std::string> the settings return.
  const std::set<std::string> disabled = SettingsStore::disabledBuiltInExclusionCodes(defaults);
  return ExclusionRules::builtIn(canonicalPath, std::set<std::string, std::less<>>(disabled.begin(), disabled.end()))
      .custom(SettingsStore::customExclusionPatterns(defaults));
}

}  // namespace

void AppCoordinator::startWatching(const VolumeInfo& volume, ScanSource source) {
  if (!volume.supportsLiveUpdates()) {
    return;
  }
  if (!requiresAuthorizedRoots()) {
    beginScanRuntime(volume, source, std::nullopt, false);
    return;
  }
  const std::optional<AuthorizedRoot> root = matchingAuthorizedRoot(volume);
  // Where authorization is required, a root without a matching grant starts nothing, and the
  // message is all that tells the user why.
  if (!root) {
    authorizationErrorMessage_ = std::string(authorizeFirstMessage);
    return;
  }
  beginScanRuntime(volume, source, root, false);
}

std::optional<AuthorizedRoot> AppCoordinator::matchingAuthorizedRoot(const VolumeInfo& volume) const {
  // Both sides are compared in canonical form, so two spellings that canonicalRootPath maps to one
  // string still match. The first matching grant wins. It is returned as a copy, which
  // createRuntime needs because it may call refreshAuthorizedRoots while the grant is in use.
  const std::string wanted = canonicalRootPath(volume.rootURL);
  const auto root = std::ranges::find_if(
      grants_.roots(), [&](const AuthorizedRoot& candidate) { return canonicalRootPath(candidate.url) == wanted; });
  return root != grants_.roots().end() ? std::optional(*root) : std::nullopt;
}

void AppCoordinator::startWatchingAfterConfirmation(const VolumeInfo& volume) {
  if (!volume.supportsLiveUpdates()) {
    return;
  }
  // The volume is captured by value, since the answer may come long after this call and its
  // reference argument are gone.
  afterWholeVolumeWatchConfirmation(volume, [volume](AppCoordinator& self) { self.startWatching(volume, ScanSource::menu); });
}

void AppCoordinator::afterWholeVolumeWatchConfirmation(const VolumeInfo& volume,
                                                       std::function<void(AppCoordinator&)> start) {
  // Only whole volumes are asked about. A selected directory, or any root when no question can be
  // shown, starts within this call.
  if (volume.rootKind != ScanRootKind::volume || !services_.confirmWholeVolumeWatch) {
    start(*this);
    return;
  }
  // The question is answered later, on the main queue: the coordinator may be gone or stopping.
  services_.confirmWholeVolumeWatch([weak = weak_from_this(), start = std::move(start)](bool confirmed) {
    const auto self = weak.lock();
    if (self && confirmed && !self->isShuttingDown_) {
      start(*self);
    }
  });
}

void AppCoordinator::beginScanRuntime(const VolumeInfo& volume, ScanSource source,
                                      const std::optional<AuthorizedRoot>& root, bool admissionGranted) {
  if (isShuttingDown_ || !volume.supportsLiveUpdates()) {
    return;
  }
  // The handle is tried before the viewer, because a root with a handle already has its actor.
  // True from either helper means that it took charge of the start, not that a watch is running,
  // so no second runtime may be created after it.
  if (resumeWatchOnRetainedHandle(volume, source, admissionGranted, true) ||
      resumeViewerScanOnStart(volume, source, admissionGranted)) {
    return;
  }
  auto create = [weak = weak_from_this(), volume, source, root](bool admitted) {
    const auto self = weak.lock();
    // Another start may have made the root's runtime while the user was asked.
    if (self && admitted && !self->isShuttingDown_ && !self->handles_.contains(volume.rootURL)) {
      self->createRuntime(volume, source, root, VolumeTier::liveLocal);
    }
  };
  // With admission already granted the runtime is created within this call; otherwise the
  // crash-loop protection decides when, and whether, create runs.
  if (admissionGranted) {
    create(true);
  } else {
    crashLoopAttempts_.admitScanForCrashLoopProtection(volume, source, std::move(create));
  }
}

// A viewer that scans the root with an actor of its own hands it over instead of a second scan.
// Looked at again on the main queue: a handle for the root may have appeared meanwhile.
bool AppCoordinator::resumeViewerScanOnStart(const VolumeInfo& volume, ScanSource source, bool admissionGranted) {
  const auto viewer = viewerWindows_.viewers().find(volume.rootURL);
  if (viewer == viewerWindows_.viewers().end() || !viewer->second->volumeActor()) {
    return false;
  }
  // The caller hears true before this work has run. The window is held weakly, so a viewer
  // destroyed in the meantime is not adopted.
  mainQueue().post([weak = weak_from_this(), window = std::weak_ptr(viewer->second), volume, source,
                    admissionGranted] {
    const auto self = weak.lock();
    const auto current = window.lock();
    if (!self || !current || self->isShuttingDown_) {
      return;
    }
    // A handle made meanwhile is resumed, but a failure leaves it without a reason.
    if (!self->resumeWatchOnRetainedHandle(volume, source, admissionGranted, false)) {
      self->adoptViewerActor(volume, current, source, admissionGranted, [](bool) {});
    }
  });
  return true;
}

void AppCoordinator::ensureVolumeActor(const VolumeInfo& volume, ScanSource source,
                                       const std::optional<AuthorizedRoot>& root, bool admissionGranted,
                                       Reply<std::shared_ptr<CoordinatedVolumeActor>> reply) {
  // Replies with nullptr on shutdown, on refused admission and on a refused lease. A handle that
  // has appeared meanwhile is looked at before the admission, so its actor is handed out even if
  // the new scan was not admitted.
  auto create = [weak = weak_from_this(), volume, source, root, reply = std::move(reply)](bool admitted) mutable {
    const auto self = weak.lock();
    if (!self || self->isShuttingDown_) {
      reply(nullptr);
      return;
    }
    if (const auto handle = self->handles_.find(volume.rootURL); handle != self->handles_.end()) {
      reply(handle->second.actor);
      return;
    }
    reply(admitted ? self->createRuntime(volume, source, root, VolumeTier::snapshot) : nullptr);
  };
  // With a handle present or during shutdown no scan will be started, so there is nothing to
  // admit. The true passed here is then not even read, because create returns earlier.
  if (admissionGranted || handles_.contains(volume.rootURL) || isShuttingDown_) {
    create(true);
  } else {
    crashLoopAttempts_.admitScanForCrashLoopProtection(volume, source, std::move(create));
  }
}

std::shared_ptr<CoordinatedVolumeActor> AppCoordinator::createRuntime(const VolumeInfo& volume, ScanSource source,
                                                                      const std::optional<AuthorizedRoot>& root,
                                                                      VolumeTier tier) {
  std::unique_ptr<SecurityScopeAccessLease> lease;
  if (root) {
    // The lease is acquired before the actor is made, so a refusal leaves no handle, no registered
    // work and no crash-loop attempt to undo. A granted root without a lease service counts as
    // refused as well.
    lease = services_.securityScopeAccess ? services_.securityScopeAccess->acquireLease(*root) : nullptr;
    if (!lease) {
      if (services_.authorizedRootStore) {
        services_.authorizedRootStore->recordAccessFailure(root->id, FilesystemAccessError::permissionDenied);
      }
      authorizationErrorMessage_ = std::string(leaseRefusedMessage);
      refreshAuthorizedRoots();
      return nullptr;
    }
    authorizationErrorMessage_.reset();
  }
  // Two spellings are in use from here on: the tables are keyed by the root URL as the volume
  // gives it, while the actor works on the canonical path.
  const std::string rootURL = volume.rootURL;
  const std::string canonicalPath = canonicalRootPath(rootURL);
  std::shared_ptr<CoordinatedVolumeActor> actor =
      services_.makeVolumeActor(actorConfiguration(volume, canonicalPath, root.has_value(), tier));
  installFullRescanSink(actor, rootURL);

  VolumeActorHandle handle = VolumeActorHandle::make(volume, actor, tier, VolumeActorHandleStatus::idle, std::nullopt,
                                                     std::nullopt, std::nullopt);
  // Marked before the handle enters the table, so listeners of scanSourcesChanged_ already find a
  // started scan.
  handle.markInitialScanStarted();
  handles_.insert_or_assign(rootURL, std::move(handle));
  noteScanAccessed(rootURL, services_.clock->now());
  registerScanWork(rootURL, true);
  scanSourcesChanged_.emit();
  if (root) {
    // The lease stays in this table for as long as the handle lives; releaseScan passes it to
    // retireActors, which ends it.
    handleAccessLeases_.insert_or_assign(rootURL, std::move(lease));
    handleAuthorizedRootIDs_.insert_or_assign(rootURL, root->id);
  }
  recordScanStarted(volume, source,
                    tier == VolumeTier::liveLocal ? AnalyticsEvent::ScanTier::liveLocal : AnalyticsEvent::ScanTier::snapshot);
  crashLoopAttempts_.beginScanCrashLoopAttempt(actor, volume, ScanCrashLoopScanKind::initial, std::nullopt);
  // The root may have been released, or given another actor, by the time the evidence is ready.
  // Without the isActor check a presentation task would then start for a stale actor.
  crashLoopAttempts_.afterScanCrashLoopEvidence([weak = weak_from_this(), actor, rootURL] {
    if (const auto self = weak.lock(); self && !self->isShuttingDown_ && self->isActor(rootURL, actor)) {
      self->startHandlePresentationTask(actor, rootURL);
    }
  });
  return actor;
}

VolumeActorConfiguration AppCoordinator::actorConfiguration(const VolumeInfo& volume, const std::string& canonicalPath,
                                                            bool underAuthorizedRoot, VolumeTier tier) const {
  VolumeActorConfiguration configuration;
  configuration.rootPath = canonicalPath;
  configuration.tier = tier;
  // This field holds the rules as they are at creation. The provider set next reads the settings
  // again on each call, so patterns edited later reach a running actor.
  configuration.exclusions = exclusionRulesInForce(*services_.defaults, canonicalPath);
  // The actor asks from its own thread, so its providers hold only what is safe there.
  configuration.exclusionRulesProvider = [defaults = services_.defaults, canonicalPath] {
    return exclusionRulesInForce(*defaults, canonicalPath);
  };
  configuration.scanPriorityPathsProvider = [defaults = services_.defaults] {
    return SettingsStore::scanPriorityPaths(*defaults);
  };
  configuration.scanAccessPreflight = services_.scanAccessPreflight;
  // The grant is tested before the root kind: a directory opened under an authorized root is
  // security scoped, and the same directory without one counts as directly selected.
  configuration.accessScope = underAuthorizedRoot                           ? ScanAccessScope::securityScopedAuthorizedRoot
                              : volume.rootKind == ScanRootKind::directory ? ScanAccessScope::directSelectedDirectory
                                                                           : ScanAccessScope::directMountedRoot;
  configuration.pipelineDiagnosticsEnabledProvider = [defaults = services_.defaults] {
    return SettingsStore::debugDiagnosticsEnabled(*defaults);
  };
  configuration.clock = services_.clock;
  return configuration;
}

// Begin and end are paired by activity and root URL, so both calls must pass the same spelling.
// createRuntime begins the work and releaseScan ends it when it removes the handle.
void AppCoordinator::registerScanWork(const std::string& rootURL, bool isActive) {
  if (isActive) {
    updateInstallSafetyGate_.beginWork(UpdateInstallSafetyGate::Activity::scan, rootURL);
  } else {
    updateInstallSafetyGate_.endWork(UpdateInstallSafetyGate::Activity::scan, rootURL);
  }
}

void AppCoordinator::recordScanStarted(const VolumeInfo& volume, ScanSource source, AnalyticsEvent::ScanTier tier) {
  // One event serves two independent receivers, and either may be absent.
  const AnalyticsEvent::ScanStarted event{source, analyticsScanTarget(volume), tier, analyticsFileSystemFamily(volume)};
  if (services_.recordAnalytics) {
    services_.recordAnalytics(event);
  }
  // The controller drops it while collection is off.
  if (const auto controller = services_.analyticsController.lock()) {
    controller->record(AnalyticsEvent{event}, [] {});
  }
}

// True means that the root has a handle, which rules out creating another runtime. It is returned
// before the outcome is known, and also when the admission is later refused. marksFailedResume
// decides whether a failure is written to the handle as a reason.
bool AppCoordinator::resumeWatchOnRetainedHandle(const VolumeInfo& volume, ScanSource source, bool admissionGranted,
                                                 bool marksFailedResume) {
  const auto found = handles_.find(volume.rootURL);
  if (found == handles_.end()) {
    return false;
  }
  const std::shared_ptr<CoordinatedVolumeActor> actor = found->second.actor;
  const std::string rootURL = volume.rootURL;
  if (found->second.tier != VolumeTier::snapshot) {  // already live: only refreshed
    actor->scanStatus(mainQueue(), [weak = weak_from_this(), rootURL, actor](VolumeActorScanStatus status) {
      if (const auto self = weak.lock(); self && !self->isShuttingDown_) {
        self->updateHandleStatus(status, rootURL, actor, std::nullopt);
      }
    });
    return true;
  }
  // The handle is not carried into the callback, only its actor. If the root has been released or
  // restarted during the admission, isActor fails and the old actor is left alone.
  auto resume = [weak = weak_from_this(), volume, source, actor, marksFailedResume](bool admitted) {
    const auto self = weak.lock();
    if (self && admitted && !self->isShuttingDown_ && self->isActor(volume.rootURL, actor)) {
      self->resumeAdmittedWatch(volume, source, actor, marksFailedResume, [](bool) {});
    }
  };
  if (admissionGranted) {
    resume(true);
  } else {
    crashLoopAttempts_.admitScanForCrashLoopProtection(volume, source, std::move(resume));
  }
  return true;
}

void AppCoordinator::resumeAdmittedWatch(const VolumeInfo& volume, ScanSource source,
                                         const std::shared_ptr<CoordinatedVolumeActor>& actor, bool marksFailedResume,
                                         Reply<bool> resumed) {
  // Moves a snapshot actor to live watching in three steps: begin the attempt, enable the watch
  // once the evidence is ready, then refresh the handle and viewer from the actor. resumed gets
  // true only after that refresh, and false when the coordinator is stopping, the root has changed
  // actors or the watch could not be enabled.
  const std::string rootURL = volume.rootURL;
  recordScanStarted(volume, source, AnalyticsEvent::ScanTier::liveLocal);
  // Resuming rescans what changed meanwhile: evidence first, then the reads.
  crashLoopAttempts_.beginScanCrashLoopAttempt(actor, volume, ScanCrashLoopScanKind::fullRecovery, std::nullopt);
  crashLoopAttempts_.afterScanCrashLoopEvidence([weak = weak_from_this(), rootURL, actor, marksFailedResume,
                              resumed = std::move(resumed)]() mutable {
    const auto self = weak.lock();
    if (!self || self->isShuttingDown_) {
      resumed(false);
      return;
    }
    actor->enableWatch(self->mainQueue(), [weak, rootURL, actor, marksFailedResume,
                                           resumed = std::move(resumed)](bool enabled) mutable {
      const auto current = weak.lock();
      if (!current || current->isShuttingDown_ || !current->isActor(rootURL, actor)) {
        resumed(false);
        return;
      }
      if (!enabled) {
        // Closes the attempt begun above; otherwise a watch that never started would still count
        // as a scan in progress.
        current->crashLoopAttempts_.endScanCrashLoopAttempt(actor, ScanCrashLoopAttemptOutcome::unavailable);
        if (marksFailedResume) {
          current->markHandleStatus(rootURL, std::string(resumeFailedReason));
        }
        resumed(false);
        return;
      }
      current->refreshRootFromActor(rootURL, actor, [resumed = std::move(resumed)]() mutable { resumed(true); });
    });
  });
}

// Brings the handle and an open viewer up to date from a single snapshot, so both show the same
// status. While the coordinator exists, done runs even if the snapshot was ignored because of a
// shutdown or a changed actor.
void AppCoordinator::refreshRootFromActor(const std::string& rootURL,
                                          const std::shared_ptr<CoordinatedVolumeActor>& actor, Done done) {
  actor->statusPresentationSnapshot(mainQueue(), [weak = weak_from_this(), rootURL, actor, done = std::move(done)](
                                                     VolumeStatusPresentationSnapshot snapshot) mutable {
    const auto self = weak.lock();
    if (!self) {
      return;
    }
    if (!self->isShuttingDown_ && self->isActor(rootURL, actor)) {
      self->updateHandleStatus(snapshot.scanStatus, rootURL, actor, snapshot.pipelineDiagnostics);
      if (const auto viewer = self->viewerWindows_.viewer(rootURL)) {
        viewer->applyActorStatus(snapshot.scanStatus);
        viewer->setPipelineDiagnostics(snapshot.pipelineDiagnostics);
      }
    }
    done();
  });
}

void AppCoordinator::stopWatching(const VolumeInfo& volume) {
  const auto found = handles_.find(volume.rootURL);
  if (found == handles_.end()) {
    return;
  }
  const std::string rootURL = volume.rootURL;
  // Held weakly so that waiting for the two replies does not keep a released actor alive. The
  // handle stays in the table, as only the watch ends and the scan is kept.
  const std::weak_ptr<CoordinatedVolumeActor> weakActor = found->second.actor;
  found->second.actor->disableWatch(mainQueue(), [weak = weak_from_this(), weakActor, rootURL](bool disabled) {
    const auto self = weak.lock();
    const auto actor = weakActor.lock();
    if (!self || !actor || !disabled) {
      return;
    }
    // Asked for only after the watch is off, so the snapshot shows the stopped state.
    actor->statusPresentationSnapshot(self->mainQueue(), [weak, weakActor, rootURL](VolumeStatusPresentationSnapshot snapshot) {
      const auto current = weak.lock();
      const auto sameActor = weakActor.lock();
      if (!current || !sameActor) {
        return;
      }
      current->updateHandleStatus(snapshot.scanStatus, rootURL, sameActor, snapshot.pipelineDiagnostics);
      if (const auto viewer = current->viewerWindows_.viewer(rootURL)) {
        viewer->applyActorStatus(snapshot.scanStatus);
        viewer->setPipelineDiagnostics(snapshot.pipelineDiagnostics);
      }
      // Looked up again because the earlier iterator may be invalid by now. The actor is compared
      // so that a runtime created meanwhile for the same root is not marked as disabled.
      const auto handle = current->handles_.find(rootURL);
      if (handle != current->handles_.end() && handle->second.actor == sameActor) {
        handle->second.watchState = QuorrelCLIWatchState::disabled;
        current->handlesChanged_.emit();
      }
    });
  });
}

void AppCoordinator::releaseScan(const std::string& rootURL, const std::string& reason, bool keepsViewerOpen,
                                 bool rootUnavailable) {
  const std::string rootPath(trimmingTrailingSlashes(standardizePath(rootURL)));
  // Three cases. If the root is gone but the viewer stays, the duplicate job is only cancelled and
  // its window remains. If the root is gone and the viewer closes, the job is discarded and its
  // window closed. In any other release, whatever keepsViewerOpen says, the generation moves on,
  // the jobs are discarded and the window is closed.
  if (rootUnavailable && keepsViewerOpen) {
    duplicateAnalysis_->cancelJob(rootPath);
  } else if (rootUnavailable) {
    duplicateAnalysis_->discardJob(rootPath);
    duplicateWindows_.closeDuplicateAnalysisWindow(rootPath);
  } else {
    ++duplicateAuthorizationGeneration_;
    duplicateAnalysis_->discardJobs(rootPath);
    duplicateWindows_.closeDuplicateAnalysisWindow(rootPath);
  }
  if (const auto task = handlePresentationTasks_.find(rootURL); task != handlePresentationTasks_.end()) {
    task->second->stop.request_stop();
    handlePresentationTasks_.erase(task);
  }
  std::optional<VolumeActorHandle> removed;
  if (const auto handle = handles_.find(rootURL); handle != handles_.end()) {
    // Moved out before the erase because the actor is still needed below. Once the entry is gone,
    // isActor answers false, which turns away replies still on their way.
    removed = std::move(handle->second);
    handles_.erase(handle);
  }
  retainedScanLastAccessDates_.erase(rootURL);
  // A root known only through its viewer has no handle, so there is no attempt, timeline or
  // registered work to end for it.
  if (removed) {
    crashLoopAttempts_.endScanCrashLoopAttempt(removed->actor, ScanCrashLoopAttemptOutcome::interrupted);
    memoryTimeline_.endMemoryTimelineScan(removed->actor);
    registerScanWork(rootURL, false);
  }
  // Collects up to two leases, the handle's and the viewer's. They are not released here, because
  // the actors may still need access until they have shut down.
  std::vector<std::unique_ptr<SecurityScopeAccessLease>> leases;
  if (const auto held = handleAccessLeases_.find(rootURL); held != handleAccessLeases_.end()) {
    leases.push_back(std::move(held->second));
    handleAccessLeases_.erase(held);
  }
  handleAuthorizedRootIDs_.erase(rootURL);
  viewerRecords_.endAccessContext(rootURL);
  std::shared_ptr<CoordinatedVolumeActor> viewerActor;
  if (const auto viewer = viewerWindows_.viewer(rootURL)) {
    // Read before the viewer is removed, as its actor may have to be retired too.
    viewerActor = viewer->volumeActor();
    if (!keepsViewerOpen) {
      // Removed from the table before the window closes, so a lookup during closing no longer
      // finds it; this pointer keeps the viewer alive until closeWindow has returned.
      const std::shared_ptr<CoordinatedViewer> closing = viewer;
      viewerWindows_.removeViewer(rootURL);
      closing->closeWindow();
      refreshOpenViewers();
    }
  }
  if (std::unique_ptr<SecurityScopeAccessLease> held = viewerRecords_.releaseScan(rootURL, keepsViewerOpen)) {
    leases.push_back(std::move(held));
  }
  std::vector<std::shared_ptr<CoordinatedVolumeActor>> retiring;
  if (removed) {
    retiring.push_back(removed->actor);
  }
  // A viewer often shares the handle's actor, which must be retired only once. Handle A with
  // viewer A gives {A}, handle A with viewer B gives {A, B}, and viewer B without a handle gives
  // {B}.
  if (viewerActor && viewerActor != (removed ? removed->actor : nullptr)) {
    retiring.push_back(viewerActor);
  }
  retireActors(std::move(retiring), reason, std::move(leases));
  // The tables are settled at this point, though the actors may still be shutting down.
  scanSourcesChanged_.emit();
}

void AppCoordinator::retireActors(std::vector<std::shared_ptr<CoordinatedVolumeActor>> actors, std::string reason,
                                  std::vector<std::unique_ptr<SecurityScopeAccessLease>> leases) {
  // End of the chain. It is also reached directly when a release found leases but no actor.
  if (actors.empty()) {
    for (const auto& lease : leases) {
      lease->release();
    }
    return;
  }
  // One actor after the other is aborted and shut down; the leases end after the last one.
  const std::shared_ptr<CoordinatedVolumeActor> actor = actors.front();
  actors.erase(actors.begin());
  // Taken as a reference here because the abort reply needs it without asking the coordinator,
  // which may be gone. The executor therefore has to outlive the whole chain.
  Executor& queue = mainQueue();
  actor->abortScanWithReason(
      reason, queue,
      [weak = weak_from_this(), actor, &queue, actors = std::move(actors), reason,
       leases = std::make_shared<std::vector<std::unique_ptr<SecurityScopeAccessLease>>>(std::move(leases))]() mutable {
        actor->shutdown(queue, [weak, actors = std::move(actors), reason = std::move(reason), leases]() mutable {
          // Each round passes on a shorter list: {A, B} retires A and calls again with {B}, then
          // with an empty list, which releases the leases. Without a coordinator there is no next
          // round, so the leases are released on the spot.
          if (const auto self = weak.lock()) {
            self->retireActors(std::move(actors), std::move(reason), std::move(*leases));
          } else {
            for (const auto& lease : *leases) {
              lease->release();
            }
          }
        });
      });
}

// Compares identity, not just presence: a root that was released and started again has a handle,
// but with a different actor.
bool AppCoordinator::isActor(const std::string& rootURL, const std::shared_ptr<CoordinatedVolumeActor>& actor) const {
  const auto handle = handles_.find(rootURL);
  return handle != handles_.end() && handle->second.actor == actor;
}

}  // namespace quorrel
