#include <utility>

#include "Quorrel/coordinator/AppCoordinator.h"
#include "Quorrel/coordinator/CoordinatorVolumeRules.h"
#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

using Resolution = CoordinatorFilesystemPathResolution;

}  // namespace

bool AppCoordinator::admitScanForCrashLoopProtection(const VolumeInfo& volume, ScanSource source) {
  return !services_.crashLoop.admitScan || services_.crashLoop.admitScan(volume, source);
}

CLIVolumeActionRejection AppCoordinator::scanPausedMessage(const VolumeInfo& volume,
                                                           std::string_view requestedRootPath) const {
  return CLIVolumeActionRejection::scanPausedAfterRepeatedExit(requestedRootPath, volume.rootURL, std::nullopt);
}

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
      if (watch) {
        current->cancelDuplicateAnalysis(rootPath);
      }
      if (openViewer) {
        current->openViewer(volume, ScanSource::commandLine);
      }
      reply(std::nullopt);
    };
    if (watch) {
      self->cliStartWatch(rootPath, std::move(started));
    } else {
      self->startCommandLineScan(*resolved, rootPath, std::move(started));
    }
  });
}

void AppCoordinator::startCommandLineScan(const VolumeInfo& volume, const std::string& rootPath,
                                          Reply<Rejection> reply) {
  // A root with a runtime or a viewer scans again in place; its actor takes its own root as a
  // rescan of the whole tree. An actor that can no longer scan is not reported as scanning.
  if (const std::shared_ptr<CoordinatedVolumeActor> actor = volumeActor(volume.rootURL)) {
    actor->rescanSubtree(canonicalRootPath(volume.rootURL), mainQueue(),
                         [weak = weak_from_this(), rootPath, rootURL = volume.rootURL,
                          reply = std::move(reply)](VolumeTargetedRescanOutcome outcome) mutable {
                           const auto self = weak.lock();
                           if (!self) {
                             return;
                           }
                           if (outcome == VolumeTargetedRescanOutcome::rejectedUnavailable) {
                             reply(CLIVolumeActionRejection::noActiveScan(rootPath, rootURL));
                             return;
                           }
                           self->cancelDuplicateAnalysis(rootPath);
                           reply(std::nullopt);
                         });
    return;
  }
  if (!admitScanForCrashLoopProtection(volume, ScanSource::commandLine)) {
    reply(scanPausedMessage(volume, rootPath));
    return;
  }
  const std::optional<AuthorizedRoot> root = requiresAuthorizedRoots() ? matchingAuthorizedRoot(volume) : std::nullopt;
  if ((requiresAuthorizedRoots() && !root) || !ensureVolumeActor(volume, ScanSource::commandLine, root, true)) {
    reply(CLIVolumeActionRejection::scanAuthorizationUnavailable(rootPath, volume.rootURL));
    return;
  }
  cancelDuplicateAnalysis(rootPath);
  reply(std::nullopt);
}

void AppCoordinator::cliStartWatch(const std::string& rootPath, Reply<Rejection> reply) {
  onResolvedRoot(rootPath, std::move(reply), &AppCoordinator::startResolvedWatch);
}

void AppCoordinator::startResolvedWatch(const VolumeInfo& volume, const std::string& rootPath, Reply<Rejection> reply) {
  if (!volume.supportsLiveUpdates()) {
    reply(CLIVolumeActionRejection::watchUnsupported(rootPath, volume.rootURL));
    return;
  }
  startCommandLineWatch(volume, rootPath, std::move(reply));
}

void AppCoordinator::startCommandLineWatch(const VolumeInfo& volume, const std::string& rootPath,
                                           Reply<Rejection> reply) {
  const std::string rootURL = volume.rootURL;
  std::shared_ptr<CoordinatedVolumeActor> actor = volumeActor(rootURL);
  const auto handle = handles_.find(rootURL);
  if (actor && (handle == handles_.end() || handle->second.tier == VolumeTier::snapshot)) {
    if (!admitScanForCrashLoopProtection(volume, ScanSource::commandLine)) {
      reply(scanPausedMessage(volume, rootPath));
      return;
    }
    recordScanStarted(volume, ScanSource::commandLine, AnalyticsEvent::ScanTier::liveLocal);
    actor->enableWatch(mainQueue(), [weak = weak_from_this(), rootURL, rootPath, actor,
                                     reply = std::move(reply)](bool enabled) mutable {
      const auto self = weak.lock();
      if (!self) {
        return;
      }
      if (!enabled) {
        if (self->services_.crashLoop.endAttempt) {
          self->services_.crashLoop.endAttempt(actor, 0);
        }
        self->markHandleStatus(rootURL, std::string(resumeFailedReason));
        reply(CLIVolumeActionRejection::watchResumeUnavailable(rootPath, rootURL));
        return;
      }
      actor->scanStatus(self->mainQueue(), [weak, rootURL, actor](VolumeActorScanStatus status) {
        if (const auto current = weak.lock(); current && !current->isShuttingDown_) {
          current->updateHandleStatus(status, rootURL, actor, std::nullopt);
        }
      });
      reply(std::nullopt);
    });
    return;
  }
  if (actor) {  // already watched live
    reply(std::nullopt);
    return;
  }
  if (!admitScanForCrashLoopProtection(volume, ScanSource::commandLine)) {
    reply(scanPausedMessage(volume, rootPath));
    return;
  }
  const std::optional<AuthorizedRoot> root = requiresAuthorizedRoots() ? matchingAuthorizedRoot(volume) : std::nullopt;
  if (requiresAuthorizedRoots() && !root) {
    reply(CLIVolumeActionRejection::scanAuthorizationUnavailable(rootPath, rootURL));
    return;
  }
  if (isShuttingDown_) {
    reply(CLIVolumeActionRejection::watchStartUnavailable(rootPath, rootURL));
    return;
  }
  if (!createRuntime(volume, ScanSource::commandLine, root, true, VolumeTier::liveLocal)) {
    reply(CLIVolumeActionRejection::scanAuthorizationUnavailable(rootPath, rootURL));
    return;
  }
  reply(std::nullopt);
}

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
  const std::string rootURL = volume.rootURL;
  const std::shared_ptr<CoordinatedVolumeActor> actor = volumeActor(rootURL);
  if (!actor) {
    reply(CLIVolumeActionRejection::noActiveScan(rootPath, rootURL));
    return;
  }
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
        actor->scanStatus(self->mainQueue(), [rootPath, rootURL, reply = std::move(reply)](VolumeActorScanStatus status) mutable {
          reply(scanAbortRefusal(status, rootPath, rootURL));
        });
        return;
    }
  };
  if (handles_.contains(rootURL)) {
    abortScan(rootURL, std::move(answer));
  } else {
    actor->requestScanAbort(mainQueue(), std::move(answer));
  }
}

void AppCoordinator::cliStopWatch(const std::string& rootPath, Reply<Rejection> reply) {
  onResolvedRoot(rootPath, std::move(reply), &AppCoordinator::stopResolvedWatch);
}

void AppCoordinator::stopResolvedWatch(const VolumeInfo& volume, const std::string& rootPath, Reply<Rejection> reply) {
  const std::string rootURL = volume.rootURL;
  const auto handle = handles_.find(rootURL);
  if (handle == handles_.end()) {
    reply(CLIVolumeActionRejection::noLiveWatch(rootPath, rootURL));
    return;
  }
  const std::shared_ptr<CoordinatedVolumeActor> actor = handle->second.actor;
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
      if (!current->isActor(rootURL, actor)) {
        reply(CLIVolumeActionRejection::noLiveWatch(rootPath, rootURL));
        return;
      }
      if (!disabled && snapshot.scanStatus.tier != "snapshot") {
        reply(CLIVolumeActionRejection::liveUpdatesAlreadyStopped(rootPath, rootURL));
        return;
      }
      current->updateHandleStatus(snapshot.scanStatus, rootURL, actor, snapshot.pipelineDiagnostics);
      if (const auto viewer = current->viewerControllers_.find(rootURL); viewer != current->viewerControllers_.end()) {
        viewer->second->applyActorStatus(snapshot.scanStatus);
        viewer->second->setPipelineDiagnostics(snapshot.pipelineDiagnostics);
      }
      current->markHandleStatus(rootURL, std::nullopt);
      reply(std::nullopt);
    });
  });
}

void AppCoordinator::cliRescan(const std::string& rescanPath, const std::optional<std::string>& rootPath,
                               Reply<RescanAnswer> reply) {
  auto classified = [weak = weak_from_this(), rescanPath, rootPath,
                     reply = std::move(reply)](Resolution resolution) mutable {
    const auto self = weak.lock();
    if (!self || self->isShuttingDown_) {
      return;
    }
    const std::string scanPath = resolution.path();
    if (!rootPath) {
      const std::shared_ptr<CoordinatedVolumeActor> actor = self->volumeActorContaining(scanPath);
      if (!actor) {
        reply(std::unexpected(CLIVolumeActionRejection::rescanScanNotFound(rescanPath, std::nullopt)));
        return;
      }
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
    classified(Resolution{Resolution::Missing{std::string(trimmingTrailingSlashes(rescanPath))}});
    return;
  }
  services_.pathResolver->resolve(rescanPath, {}, mainQueue(), std::move(classified));
}

void AppCoordinator::rescanWithActor(std::shared_ptr<CoordinatedVolumeActor> actor, std::optional<VolumeInfo> target,
                                     Resolution resolution, std::string requestedPath, Reply<RescanAnswer> reply) {
  const std::string scanPath = resolution.path();
  if (target) {
    if (!admitScanForCrashLoopProtection(*target, ScanSource::commandLine)) {
      reply(std::unexpected(scanPausedMessage(*target, requestedPath)));
      return;
    }
    if (services_.crashLoop.beginRescanAttempt) {
      services_.crashLoop.beginRescanAttempt(*target, actor, scanPath == standardizePath(target->rootURL));
    }
  }
  const bool pathIsFile = std::holds_alternative<Resolution::File>(resolution.value);
  actor->rescanSubtree(scanPath, mainQueue(), [weak = weak_from_this(), actor, pathIsFile,
                                               reply = std::move(reply)](VolumeTargetedRescanOutcome outcome) mutable {
    const auto self = weak.lock();
    if (!self) {
      return;
    }
    if (self->services_.crashLoop.noteTargetedRescanOutcome) {
      self->services_.crashLoop.noteTargetedRescanOutcome(actor, outcome, pathIsFile);
    }
    reply(outcome);
  });
}

void AppCoordinator::cliOpenViewer(const std::string& rootPath, Reply<Rejection> reply) {
  onResolvedRoot(rootPath, std::move(reply), &AppCoordinator::openResolvedViewer);
}

void AppCoordinator::openResolvedViewer(const VolumeInfo& volume, const std::string&, Reply<Rejection> reply) {
  openViewer(volume, ScanSource::commandLine);
  reply(std::nullopt);
}

}  // namespace quorrel
