/*
 * Carries out the command line's requests on a root: start or abort a scan, start or stop a watch,
 * rescan a path, open a viewer. Except for a rescan given without a root, a request first turns
 * the typed path into a volume, and most do so through onResolvedRoot, which passes the volume to
 * the member function for that request. The work then crosses callbacks that carry the reply along
 * by move, so a single path holds it at a time. Callbacks capture the coordinator weakly and lock
 * it again after each wait.
 */
#include <utility>

#include "Quorrel/coordinator/AppCoordinator.h"
#include "Quorrel/coordinator/CoordinatorVolumeRules.h"
#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

using Resolution = CoordinatorFilesystemPathResolution;

}  // namespace

// Builds the follow-up work as one callback, started, and hands it to either the watch or the scan
// start. With watch and openViewer both set, a successful watch start is followed by
// cancelDuplicateAnalysis, then openViewer, then an empty reply; a refusal is passed on and skips
// all three.
void AppCoordinator::cliStartScan(const std::string& rootPath, bool watch, bool openViewer, Reply<Rejection> reply) {
  resolveCLIScanRoot(rootPath, [weak = weak_from_this(), rootPath, watch, openViewer,
                                reply = std::move(reply)](RootResolution resolved) mutable {
    const auto self = weak.lock();
    if (!self) {
      return;
    }
    if (!resolved) {
      reply(std::move(resolved.error()));
      return;
    }
    // Takes weak and a copy of the volume, because self and resolved belong to the enclosing
    // callback and may be gone when this one runs.
    auto started = [weak, volume = *resolved, rootPath, watch, openViewer,
                    reply = std::move(reply)](std::optional<CLIVolumeActionRejection> refused) mutable {
      const auto current = weak.lock();
      if (!current) {
        return;
      }
      if (refused) {
        reply(std::move(refused));
        return;
      }
      // A plain scan has this done further down: in restartCommandLineScan, in the new-actor
      // callback of startCommandLineScan or in the viewer's restart hook. Only a watch needs it
      // here.
      if (watch) {
        current->cancelDuplicateAnalysis(rootPath);
      }
      if (openViewer) {
        current->openViewer(volume, ScanSource::commandLine);
      }
      reply(std::nullopt);
    };
    if (watch) {
      // This resolves rootPath a second time, so the watch acts on that result while openViewer
      // above uses the volume captured from the first.
      self->cliStartWatch(rootPath, std::move(started));
    } else {
      self->startCommandLineScan(*resolved, rootPath, std::move(started));
    }
  });
}

void AppCoordinator::cliStartWatch(const std::string& rootPath, Reply<Rejection> reply) {
  onResolvedRoot(rootPath, std::move(reply), &AppCoordinator::startResolvedWatch);
}

void AppCoordinator::startResolvedWatch(const VolumeInfo& volume, const std::string& rootPath, Reply<Rejection> reply) {
  // Refused before handles or admission come into play; startCommandLineWatch does not test for
  // live updates itself.
  if (!volume.supportsLiveUpdates()) {
    reply(CLIVolumeActionRejection::watchUnsupported(rootPath, volume.rootURL));
    return;
  }
  startCommandLineWatch(volume, rootPath, std::move(reply));
}

// Shared front half of the watch, abort and viewer requests. The step is a pointer to a member
// function taking volume, typed path and reply, called on the self locked here. It may use members
// directly but must capture weakly again for its own callbacks. The reply goes either to the
// resolution error or to the step.
void AppCoordinator::onResolvedRoot(const std::string& rootPath, Reply<Rejection> reply, ResolvedStep step) {
  resolveCLIScanRoot(rootPath, [weak = weak_from_this(), rootPath, step,
                                reply = std::move(reply)](RootResolution resolved) mutable {
    const auto self = weak.lock();
    if (!self) {
      return;
    }
    if (!resolved) {
      reply(std::move(resolved.error()));
      return;
    }
    ((*self).*step)(*resolved, rootPath, std::move(reply));
  });
}

void AppCoordinator::cliAbortScan(const std::string& rootPath, Reply<Rejection> reply) {
  onResolvedRoot(rootPath, std::move(reply), &AppCoordinator::abortResolvedScan);
}

void AppCoordinator::abortResolvedScan(const VolumeInfo& volume, const std::string& rootPath, Reply<Rejection> reply) {
  // Copied because volume is a reference that need not outlive this call, while the callbacks
  // below still need the root.
  const std::string rootURL = volume.rootURL;
  const std::shared_ptr<CoordinatedVolumeActor> actor = volumeActor(rootURL);
  if (!actor) {
    reply(CLIVolumeActionRejection::noActiveScan(rootPath, rootURL));
    return;
  }
  // The actor is captured strongly so that its status can still be asked for in the notActive
  // case, even if the coordinator has dropped it meanwhile.
  auto answer = [weak = weak_from_this(), actor, rootURL, rootPath,
                 reply = std::move(reply)](CoordinatedVolumeActor::ScanAbortOutcome outcome) mutable {
    const auto self = weak.lock();
    if (!self) {
      return;
    }
    switch (outcome) {
      case CoordinatedVolumeActor::ScanAbortOutcome::aborted:
        reply(std::nullopt);
        return;
      case CoordinatedVolumeActor::ScanAbortOutcome::timedOut:
        reply(CLIVolumeActionRejection::scanAbortTimeout(rootPath, rootURL));
        return;
      case CoordinatedVolumeActor::ScanAbortOutcome::notActive:
        // The outcome alone does not tell why nothing was active, so the status is fetched to
        // choose the refusal. The reply moves into this second callback and is answered there.
        actor->scanStatus(self->mainQueue(), [rootPath, rootURL, reply = std::move(reply)](VolumeActorScanStatus status) mutable {
          reply(scanAbortRefusal(status, rootPath, rootURL));
        });
        return;
    }
  };
  abortScan(rootURL, std::move(answer));
}

void AppCoordinator::cliStopWatch(const std::string& rootPath, Reply<Rejection> reply) {
  onResolvedRoot(rootPath, std::move(reply), &AppCoordinator::stopResolvedWatch);
}

void AppCoordinator::stopResolvedWatch(const VolumeInfo& volume, const std::string& rootPath, Reply<Rejection> reply) {
  const std::string rootURL = volume.rootURL;
  // Only an actor registered in handles_ counts as a live watch here, whereas aborting goes by
  // volumeActor.
  const auto handle = handles_.find(rootURL);
  if (handle == handles_.end()) {
    reply(CLIVolumeActionRejection::noLiveWatch(rootPath, rootURL));
    return;
  }
  const std::shared_ptr<CoordinatedVolumeActor> actor = handle->second.actor;
  // Two waits follow: the watch is disabled first, then a snapshot is taken, so the status shown
  // afterwards dates from after the change.
  actor->disableWatch(mainQueue(), [weak = weak_from_this(), actor, rootURL, rootPath,
                                    reply = std::move(reply)](bool disabled) mutable {
    const auto self = weak.lock();
    if (!self) {
      return;
    }
    actor->statusPresentationSnapshot(self->mainQueue(), [weak, actor, rootURL, rootPath, disabled,
                                                          reply = std::move(reply)](
                                                             VolumeStatusPresentationSnapshot snapshot) mutable {
      const auto current = weak.lock();
      if (!current) {
        return;
      }
      // While the two waits ran, the root may have lost its handle or got another actor. Writing
      // this snapshot then would put one actor's status on another's handle.
      if (!current->isActor(rootURL, actor)) {
        reply(CLIVolumeActionRejection::noLiveWatch(rootPath, rootURL));
        return;
      }
      // A false result is refused only if the tier is still not snapshot. For example, disabled
      // false with tier snapshot counts as stopped and gets the empty reply, while disabled false
      // with tier liveLocal is refused.
      if (!disabled && snapshot.scanStatus.tier != VolumeTier::snapshot) {
        reply(CLIVolumeActionRejection::liveUpdatesAlreadyStopped(rootPath, rootURL));
        return;
      }
      // Handle and open viewer are given the same snapshot, so they agree on the state after the
      // stop.
      current->updateHandleStatus(snapshot.scanStatus, rootURL, actor, snapshot.pipelineDiagnostics);
      if (const auto viewer = current->viewerWindows_.viewer(rootURL)) {
        viewer->applyActorStatus(snapshot.scanStatus);
        viewer->setPipelineDiagnostics(snapshot.pipelineDiagnostics);
      }
      current->markHandleStatus(rootURL, std::nullopt);
      reply(std::nullopt);
    });
  });
}

// Works in three stages: classify the path, find the actor, then go through rescanWithActor.
// Without rootPath the actor is the one whose root contains the path; with it, the actor of
// exactly that root.
void AppCoordinator::cliRescan(const std::string& rescanPath, const std::optional<std::string>& rootPath,
                               Reply<RescanAnswer> reply) {
  auto classified = [weak = weak_from_this(), rescanPath, rootPath,
                     reply = std::move(reply)](Resolution resolution) mutable {
    const auto self = weak.lock();
    if (!self || self->isShuttingDown_) {
      return;
    }
    // Taken as a copy before resolution is moved onward.
    const std::string scanPath = resolution.path();
    if (!rootPath) {
      const std::shared_ptr<CoordinatedVolumeActor> actor = self->volumeActorContaining(scanPath);
      if (!actor) {
        reply(std::unexpected(CLIVolumeActionRejection::rescanScanNotFound(rescanPath, std::nullopt)));
        return;
      }
      // The last path argument is what a paused message will name: the rescan path here, the root
      // path in the branch with a root.
      self->rescanWithActor(actor, self->volumeInfo(actor), std::move(resolution), rescanPath, std::move(reply));
      return;
    }
    self->resolveCLIScanRoot(*rootPath, [weak, rootPath = *rootPath, resolution = std::move(resolution),
                                         reply = std::move(reply)](RootResolution resolved) mutable {
      const auto current = weak.lock();
      if (!current) {
        return;
      }
      if (!resolved) {
        reply(std::unexpected(std::move(resolved.error())));
        return;
      }
      // The rescan path plays no part in this lookup; a root without an actor is refused instead
      // of being started.
      const std::shared_ptr<CoordinatedVolumeActor> actor = current->volumeActor(resolved->rootURL);
      if (!actor) {
        reply(std::unexpected(CLIVolumeActionRejection::rescanScanUnavailable(rootPath, resolved->rootURL)));
        return;
      }
      current->rescanWithActor(actor, *resolved, std::move(resolution), rootPath, std::move(reply));
    });
  };
  // A relative path would name a place under the app's own working folder, never the caller's.
  if (!rescanPath.starts_with('/') || !services_.pathResolver) {
    // Such a path skips the resolver but takes the same route as any other, as a missing item
    // without its trailing slashes: "photos/" goes on as "photos". The callback runs here
    // directly, before cliRescan returns.
    classified(Resolution{Resolution::Missing{std::string(trimmingTrailingSlashes(rescanPath))}});
    return;
  }
  services_.pathResolver->resolve(rescanPath, {}, mainQueue(), std::move(classified));
}

// Puts the rescan through crash-loop admission, begins an attempt for it and only then lets
// rescanAdmittedPath talk to the actor.
void AppCoordinator::rescanWithActor(std::shared_ptr<CoordinatedVolumeActor> actor, std::optional<VolumeInfo> target,
                                     Resolution resolution, std::string requestedPath, Reply<RescanAnswer> reply) {
  // Admission and attempts are kept per volume, so without a known volume the rescan goes ahead
  // with neither.
  if (!target) {
    rescanAdmittedPath(std::move(actor), std::move(resolution), std::move(reply));
    return;
  }
  const VolumeInfo volume = *target;
  crashLoopAttempts_.admitScanForCrashLoopProtection(
      volume, ScanSource::commandLine,
      [weak = weak_from_this(), actor = std::move(actor), volume, resolution = std::move(resolution), requestedPath,
       reply = std::move(reply)](bool admitted) mutable {
        const auto self = weak.lock();
        if (!self || self->isShuttingDown_) {
          return;
        }
        if (!admitted) {
          reply(std::unexpected(self->crashLoopAttempts_.scanPausedMessage(volume, requestedPath)));
          return;
        }
        const std::string scanPath = resolution.path();
        // The whole root is a full rescan; anything below it starts as one subtree's.
        const bool wholeRoot = scanPath == standardizePath(volume.rootURL);
        // With a root that standardizes to /data, a scan path of /data is recorded as manualFull
        // and /data/photos as targetedRecovery. The actor is passed here before the next statement
        // moves it away.
        self->crashLoopAttempts_.beginScanCrashLoopAttempt(
            actor, volume, wholeRoot ? ScanCrashLoopScanKind::manualFull : ScanCrashLoopScanKind::targetedRecovery,
            scanPath);
        // The rescan is issued from this callback and not beside it, so that the attempt is on
        // record before the scan can do harm.
        self->crashLoopAttempts_.afterScanCrashLoopEvidence([weak, actor = std::move(actor), resolution = std::move(resolution),
                                          reply = std::move(reply)]() mutable {
          if (const auto current = weak.lock(); current && !current->isShuttingDown_) {
            current->rescanAdmittedPath(std::move(actor), std::move(resolution), std::move(reply));
          }
        });
      });
}

void AppCoordinator::rescanAdmittedPath(std::shared_ptr<CoordinatedVolumeActor> actor, Resolution resolution,
                                        Reply<RescanAnswer> reply) {
  // Read now because the outcome arrives later and the callback does not keep the resolution.
  const bool pathIsFile = std::holds_alternative<Resolution::File>(resolution.value);
  auto answered = [weak = weak_from_this(), actor, pathIsFile,
                   reply = std::move(reply)](VolumeTargetedRescanOutcome outcome) mutable {
    const auto self = weak.lock();
    if (!self) {
      return;
    }
    // The attempt is settled before the caller hears the outcome. Whatever outcome the actor
    // reports travels as the answer's value; the error side is for requests refused before the
    // actor was asked.
    self->crashLoopAttempts_.handleCLIRescanOutcome(actor, outcome, pathIsFile);
    reply(outcome);
  };
  actor->rescanSubtree(resolution.path(), mainQueue(), std::move(answered));
}

void AppCoordinator::cliOpenViewer(const std::string& rootPath, Reply<Rejection> reply) {
  onResolvedRoot(rootPath, std::move(reply), &AppCoordinator::openResolvedViewer);
}

// Either condition is enough for the short way: a window may exist without a handle, and a handle
// without a window.
void AppCoordinator::openResolvedViewer(const VolumeInfo& volume, const std::string& rootPath, Reply<Rejection> reply) {
  // A window or runtime of the root is shown as it is; a new scan passes the admission first.
  if (viewerWindows_.viewers().contains(volume.rootURL) || handles_.contains(volume.rootURL)) {
    openViewer(volume, ScanSource::commandLine);
    reply(std::nullopt);
    return;
  }
  crashLoopAttempts_.admitScanForCrashLoopProtection(
      volume, ScanSource::commandLine,
      [weak = weak_from_this(), volume, rootPath, reply = std::move(reply)](bool admitted) mutable {
        const auto self = weak.lock();
        if (!self || self->isShuttingDown_) {
          reply(std::nullopt);
          return;
        }
        if (admitted) {
          self->openViewer(volume, ScanSource::commandLine);
          reply(std::nullopt);
          return;
        }
        // The tool is answered at once; the person who asked for a window sees the paused
        // location's warning in the app, where Try Once opens it.
        reply(self->crashLoopAttempts_.scanPausedMessage(volume, rootPath));
        self->openViewer(volume, ScanSource::userInterface);
      });
}

}  // namespace quorrel
