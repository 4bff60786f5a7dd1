#include <algorithm>
#include <utility>

#include "Quorrel/app/SettingKeys.h"
#include "Quorrel/app/SettingsStore.h"
#include "Quorrel/coordinator/AppCoordinator.h"
#include "Quorrel/coordinator/CoordinatorVolumeRules.h"
#include "platform/fs/FilePath.h"
#include "platform/text/UnicodeText.h"

namespace quorrel {

void AppCoordinator::startWatching(const VolumeInfo& volume, ScanSource source) {
  if (!volume.supportsLiveUpdates()) {
    return;
  }
  if (!requiresAuthorizedRoots()) {
    beginScanRuntime(volume, source, std::nullopt, false);
    return;
  }
  const std::string wanted = canonicalRootPath(volume.rootURL);
  const auto root = std::ranges::find_if(
      authorizedRoots_, [&](const AuthorizedRoot& candidate) { return canonicalRootPath(candidate.url) == wanted; });
  if (root == authorizedRoots_.end()) {
    authorizationErrorMessage_ = std::string(authorizeFirstMessage);
    return;
  }
  beginScanRuntime(volume, source, *root, false);
}

void AppCoordinator::beginScanRuntime(const VolumeInfo& volume, ScanSource source,
                                      const std::optional<AuthorizedRoot>& root, bool admissionGranted) {
  if (isShuttingDown_ || !volume.supportsLiveUpdates()) {
    return;
  }
  if (handles_.contains(volume.rootURL)) {
    resumeWatchOnRetainedHandle(volume, source, admissionGranted);
    return;
  }
  if (!admissionGranted && services_.crashLoop.admitScan && !services_.crashLoop.admitScan(volume, source)) {
    return;
  }
  std::unique_ptr<SecurityScopeAccessLease> lease;
  if (root) {
    lease = services_.securityScopeAccess ? services_.securityScopeAccess->acquireLease(*root) : nullptr;
    if (!lease) {
      if (services_.authorizedRootStore) {
        services_.authorizedRootStore->recordAccessFailure(root->id, FilesystemAccessError::permissionDenied);
      }
      authorizationErrorMessage_ = std::string(leaseRefusedMessage);
      return;
    }
    authorizationErrorMessage_.reset();
  }
  const std::string rootURL = volume.rootURL;
  const std::string canonicalPath = canonicalRootPath(rootURL);
  std::shared_ptr<CoordinatedVolumeActor> actor =
      services_.makeVolumeActor(actorConfiguration(volume, canonicalPath, root.has_value()));
  installFullRescanSink(actor, rootURL);

  VolumeActorHandle handle =
      VolumeActorHandle::make(volume, actor, VolumeTier::liveLocal, VolumeActorHandleStatus::idle, std::nullopt,
                              std::nullopt, std::nullopt);
  handle.markInitialScanStarted();
  handles_.insert_or_assign(rootURL, std::move(handle));
  noteScanAccessed(rootURL, services_.clock->now());
  registerScanWork(rootURL, true);
  if (root) {
    handleAccessLeases_.insert_or_assign(rootURL, std::move(lease));
    handleAuthorizedRootIDs_.insert_or_assign(rootURL, root->id);
  }
  recordScanStarted(volume, source, AnalyticsEvent::ScanTier::liveLocal);
  if (services_.crashLoop.beginInitialAttempt) {
    services_.crashLoop.beginInitialAttempt(volume, actor);
  }
  startHandlePresentationTask(actor, rootURL);
}

VolumeActorConfiguration AppCoordinator::actorConfiguration(const VolumeInfo& volume, const std::string& canonicalPath,
                                                            bool underAuthorizedRoot) const {
  const UserDefaults& defaults = *services_.defaults;
  const std::set<std::string> disabled = SettingsStore::disabledBuiltInExclusionCodes(defaults);
  const std::vector<std::string> patterns = SettingsStore::customExclusionPatterns(defaults);
  VolumeActorConfiguration configuration;
  configuration.rootPath = canonicalPath;
  configuration.tier = VolumeTier::liveLocal;
  configuration.exclusions = ExclusionRules::builtIn(canonicalPath, std::set<std::string, std::less<>>(
                                                                        disabled.begin(), disabled.end()))
                                 .custom(patterns);
  configuration.scanPriorityPathsProvider = [weak = weak_from_this()] {
    const auto self = weak.lock();
    return self ? self->scanPriorityPaths() : std::vector<std::string>{};
  };
  configuration.scanAccessPreflight = services_.scanAccessPreflight;
  configuration.accessScope = underAuthorizedRoot                           ? ScanAccessScope::securityScopedAuthorizedRoot
                              : volume.rootKind == ScanRootKind::directory ? ScanAccessScope::directSelectedDirectory
                                                                           : ScanAccessScope::directMountedRoot;
  configuration.allowsLivenessProbe = [readOnly = services_.isReadOnlyModeEnabled] {
    return !readOnly || !readOnly();
  };
  configuration.pipelineDiagnosticsEnabledProvider = [defaults = services_.defaults] {
    return SettingsStore::debugDiagnosticsEnabled(*defaults);
  };
  configuration.clock = services_.clock;
  return configuration;
}

std::vector<std::string> AppCoordinator::scanPriorityPaths() const {
  std::vector<std::string> paths;
  const std::optional<DefaultsValue> stored = services_.defaults->object(settings::scanPriorityPathsKey);
  const DefaultsValue::Array* entries = stored ? stored->arrayValue() : nullptr;
  if (entries == nullptr) {
    return paths;
  }
  for (const DefaultsValue& entry : *entries) {
    const std::string* text = entry.stringValue();
    std::string path(text ? trimmingWhitespaceAndNewlines(*text) : std::string_view{});
    if (path == "~" || path.starts_with("~/")) {
      path = homeDirectory() + path.substr(1);
    }
    if (!path.starts_with('/')) {
      continue;
    }
    path = standardizePath(path);
    if (std::ranges::find(paths, path) == paths.end()) {
      paths.push_back(std::move(path));
    }
  }
  return paths;
}

void AppCoordinator::registerScanWork(const std::string& rootURL, bool isActive) {
  const UpdateInstallSafetyGate::ActiveWork work{UpdateInstallSafetyGate::Activity::scan, rootURL};
  if (isActive) {
    updateInstallSafetyGate_.activeWork.insert(work);
  } else {
    updateInstallSafetyGate_.activeWork.erase(work);
    updateInstallSafetyGate_.runPostponedRelaunchHandlersIfIdle();
  }
  updateInstallSafetyGate_.notifyReadinessChanged();
}

void AppCoordinator::recordScanStarted(const VolumeInfo& volume, ScanSource source, AnalyticsEvent::ScanTier tier) {
  if (services_.recordAnalytics) {
    services_.recordAnalytics(
        {source, analyticsScanTarget(volume), tier, analyticsFileSystemFamily(volume)});
  }
}

bool AppCoordinator::resumeWatchOnRetainedHandle(const VolumeInfo& volume, ScanSource source, bool admissionGranted) {
  const auto found = handles_.find(volume.rootURL);
  if (found == handles_.end()) {
    return false;
  }
  const std::shared_ptr<CoordinatedVolumeActor> actor = found->second.actor;
  const std::string rootURL = volume.rootURL;
  if (found->second.tier != VolumeTier::snapshot ||
      (!admissionGranted && services_.crashLoop.admitScan && !services_.crashLoop.admitScan(volume, source))) {
    actor->scanStatus(mainQueue(), [weak = weak_from_this(), rootURL, actor](VolumeActorScanStatus status) {
      if (const auto self = weak.lock(); self && !self->isShuttingDown_) {
        self->updateHandleStatus(status, rootURL, actor, std::nullopt);
      }
    });
    return true;
  }
  recordScanStarted(volume, source, AnalyticsEvent::ScanTier::liveLocal);
  actor->enableWatch(mainQueue(), [weak = weak_from_this(), rootURL, actor](bool enabled) {
    const auto self = weak.lock();
    if (!self || self->isShuttingDown_ || !self->isActor(rootURL, actor)) {
      return;
    }
    if (!enabled) {
      if (self->services_.crashLoop.endAttempt) {
        self->services_.crashLoop.endAttempt(actor, 0);
      }
      self->markHandleStatus(rootURL, std::string(resumeFailedReason));
      return;
    }
    actor->scanStatus(self->mainQueue(), [weak, rootURL, actor](VolumeActorScanStatus status) {
      if (const auto current = weak.lock(); current && !current->isShuttingDown_) {
        current->updateHandleStatus(status, rootURL, actor, std::nullopt);
      }
    });
  });
  return true;
}

void AppCoordinator::stopWatching(const VolumeInfo& volume) {
  const auto found = handles_.find(volume.rootURL);
  if (found == handles_.end()) {
    return;
  }
  const std::string rootURL = volume.rootURL;
  const std::weak_ptr<CoordinatedVolumeActor> weakActor = found->second.actor;
  found->second.actor->disableWatch(mainQueue(), [weak = weak_from_this(), weakActor, rootURL](bool disabled) {
    const auto self = weak.lock();
    const auto actor = weakActor.lock();
    if (!self || !actor || !disabled) {
      return;
    }
    actor->statusPresentationSnapshot(self->mainQueue(), [weak, weakActor, rootURL](VolumeStatusPresentationSnapshot snapshot) {
      const auto current = weak.lock();
      const auto sameActor = weakActor.lock();
      if (!current || !sameActor) {
        return;
      }
      current->updateHandleStatus(snapshot.scanStatus, rootURL, sameActor, snapshot.pipelineDiagnostics);
      const auto handle = current->handles_.find(rootURL);
      if (handle != current->handles_.end() && handle->second.actor == sameActor) {
        handle->second.watchState = QuorrelCLIWatchState::disabled;
      }
    });
  });
}

void AppCoordinator::releaseScan(const std::string& rootURL, const std::string& reason, bool keepsViewerOpen,
                                 bool rootUnavailable) {
  const std::string rootPath(trimmingTrailingSlashes(standardizePath(rootURL)));
  const DuplicateAnalysisJobControl& duplicates = services_.duplicateAnalysis;
  if (rootUnavailable && keepsViewerOpen) {
    if (duplicates.cancelJob) {
      duplicates.cancelJob(rootPath);
    }
  } else if (rootUnavailable) {
    if (duplicates.discardJob) {
      duplicates.discardJob(rootPath);
    }
  } else if (duplicates.discardJobsInvolving) {
    duplicates.discardJobsInvolving(rootPath);
  }
  if (const auto task = handlePresentationTasks_.find(rootURL); task != handlePresentationTasks_.end()) {
    task->second->stop.request_stop();
    handlePresentationTasks_.erase(task);
  }
  std::optional<VolumeActorHandle> removed;
  if (const auto handle = handles_.find(rootURL); handle != handles_.end()) {
    removed = std::move(handle->second);
    handles_.erase(handle);
  }
  retainedScanLastAccessDates_.erase(rootURL);
  if (removed) {
    if (services_.crashLoop.endAttempt) {
      services_.crashLoop.endAttempt(removed->actor, 1);
    }
    endMemoryTimelineScan(*removed);
    registerScanWork(rootURL, false);
  }
  std::unique_ptr<SecurityScopeAccessLease> lease;
  if (const auto held = handleAccessLeases_.find(rootURL); held != handleAccessLeases_.end()) {
    lease = std::move(held->second);
    handleAccessLeases_.erase(held);
  }
  handleAuthorizedRootIDs_.erase(rootURL);
  if (!removed) {
    if (lease) {
      lease->release();
    }
    return;
  }
  retireActors(removed->actor, reason, std::move(lease));
}

void AppCoordinator::retireActors(std::shared_ptr<CoordinatedVolumeActor> actor, std::string reason,
                                  std::unique_ptr<SecurityScopeAccessLease> lease) {
  Executor& queue = mainQueue();
  actor->abortScanWithReason(std::move(reason), queue,
                             [actor, &queue, lease = std::shared_ptr<SecurityScopeAccessLease>(std::move(lease))]() mutable {
                               actor->shutdown(queue, [lease = std::move(lease)] {
                                 if (lease) {
                                   lease->release();
                                 }
                               });
                             });
}

bool AppCoordinator::isActor(const std::string& rootURL, const std::shared_ptr<CoordinatedVolumeActor>& actor) const {
  const auto handle = handles_.find(rootURL);
  return handle != handles_.end() && handle->second.actor == actor;
}

}  // namespace quorrel
