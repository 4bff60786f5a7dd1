/*
 * Builds the status records that describe volumes to the command line and to the diagnostics
 * export. A status request gathers candidate volumes from four sources, picks all of them or the
 * one named by a path, and fills in one record after another, asking each volume's actor for its
 * latest state. The export takes a shorter, synchronous way: it reads only what handles and
 * viewers already hold and lists only active scans. Both ways share statusRecord and
 * performanceDiagnosticsRecord, so their common fields are worked out alike.
 */
#include <algorithm>
#include <map>
#include <utility>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/coordinator/AppCoordinator.h"
#include "platform/format/RawValueEnum.h"
#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

// The volumes one status request lists, by canonical root path; a later source replaces an
// earlier entry of the same root.
using CandidateTable = std::map<std::string, VolumeInfo>;

std::vector<VolumeInfo> sortedByRootPath(std::vector<VolumeInfo> volumes) {
  std::ranges::sort(volumes, {}, &VolumeInfo::rootURL);
  return volumes;
}

}  // namespace

// Fills the part of a status that needs no answer from an actor. The handle may be null, for a
// volume that has only a viewer or neither, and scanStatus may be empty; each field below has a
// fallback for that.
QuorrelCLIVolumeStatus AppCoordinator::statusRecord(const VolumeInfo& volume, const VolumeActorHandle* handle,
                                                    bool hasViewer,
                                                    const std::optional<VolumeActorScanStatus>& scanStatus) const {
  QuorrelCLIVolumeStatus status;
  status.rootPath = volume.rootURL;
  status.rootKind = volume.rootKind;
  status.name = volume.name;
  status.fileSystemType = volume.fileSystemType;
  status.supportsLiveUpdates = volume.supportsLiveUpdates();
  // Needs a handle as well as the liveLocal tier, so a volume known only through its viewer is
  // reported as not watching.
  status.isWatching = handle != nullptr && scanStatus && scanStatus->tier == VolumeTier::liveLocal;
  // The handle decides when there is one. Without it, a scan with a degradation reason is
  // degraded, and everything else, a volume with no scan included, is a snapshot.
  status.watchState = handle != nullptr                              ? handle->watchState
                      : scanStatus && scanStatus->degradationReason ? QuorrelCLIWatchState::degraded
                                                                      : QuorrelCLIWatchState::snapshot;
  status.watchRiskCategory = volume.rootKind == ScanRootKind::volume ? QuorrelCLIWatchRiskCategory::wholeVolume
                                                                     : QuorrelCLIWatchRiskCategory::folder;
  status.watchDegradationContract = std::string(QuorrelCLIWatchContract::degradationContract);
  status.hasViewer = hasViewer;
  if (scanStatus) {
    status.copyScanStatus(*scanStatus);
  }
  // Written after copyScanStatus, so the handle's value stands whatever the scan summary brought
  // along.
  if (handle != nullptr) {
    status.lifecycleStatus = std::string(rawValue(handle->status));
  }
  // The first reason present wins: the handle's own, then the coverage failure, then the
  // degradation reason. With a handle that gives none and a scan that has both others, the
  // coverage failure is reported.
  if (handle != nullptr && handle->statusReason) {
    status.statusReason = handle->statusReason;
  } else if (scanStatus) {
    status.statusReason = scanStatus->coverage && scanStatus->coverage->failureReason()
                              ? scanStatus->coverage->failureReason()
                              : scanStatus->degradationReason;
  }
  return status;
}

// The base pipeline figures are required: without them the result is empty, even if an actor or a
// viewer could add something.
std::optional<QuorrelCLIPerformanceDiagnostics> AppCoordinator::performanceDiagnosticsRecord(
    const std::optional<VolumePipelineDiagnostics>& base, const std::shared_ptr<CoordinatedVolumeActor>& actor,
    const CoordinatedViewer* viewer) const {
  if (!base) {
    return std::nullopt;
  }
  QuorrelCLIPerformanceDiagnostics diagnostics{*base, std::nullopt};
  // The actor's present buffer figures replace those in base, which may date from an earlier
  // point. With no actor, or one that returns nothing, the base figures stay.
  if (const std::optional<ScanEventBufferDiagnostics> current = actor ? actor->currentScanBufferDiagnostics()
                                                                      : std::nullopt) {
    diagnostics.pipeline.scanBuffer = current->metrics;
    diagnostics.pipeline.scanBufferContext = current;
  }
  if (viewer != nullptr) {
    diagnostics.visualization = viewer->cliViewerDiagnostics(currentTimestamp(), std::nullopt, std::nullopt);
  }
  return diagnostics;
}

// Answers through reply, possibly after several asynchronous steps. The reply is not called if the
// coordinator is gone, or is shutting down when the volumes or the resolved path arrive. A path
// that matches nothing gives an empty list.
void AppCoordinator::cliVolumeStatuses(const std::optional<std::string>& rootPath, bool includeWatchPerformance,
                                       bool includePerformanceDiagnostics,
                                       Reply<std::vector<QuorrelCLIVolumeStatus>> reply) {
  readMountedVolumes([weak = weak_from_this(), rootPath, includeWatchPerformance, includePerformanceDiagnostics,
                      reply = std::move(reply)](std::vector<VolumeInfo> volumes) mutable {
    const auto self = weak.lock();
    if (!self || self->isShuttingDown_) {
      return;
    }
    self->applyMountedVolumes(volumes);
    // Shared because the path resolver's callback may still add to it and search it after this
    // function has returned.
    auto table = std::make_shared<CandidateTable>();
    const auto add = [&](const VolumeInfo& volume) {
      table->insert_or_assign(self->canonicalRootPath(volume.rootURL), volume);
    };
    // The order of the sources sets their rank: mounted volumes, granted roots, handles, viewer
    // targets. A root that is both mounted and open in a viewer is listed once, with the viewer
    // target's info.
    std::ranges::for_each(volumes, add);
    for (const AuthorizedRoot& root : self->grants_.roots()) {
      add(self->volumeInfoForAuthorizedRoot(root));
    }
    for (const auto& [rootURL, handle] : self->handles_) {
      add(handle.info);
    }
    for (const auto& [rootURL, volume] : self->viewerRecords_.targets()) {
      add(volume);
    }
    // One volume after the other, each status complete before the next one starts.
    auto listSelected = [weak, includeWatchPerformance, includePerformanceDiagnostics,
                         reply = std::move(reply)](std::vector<VolumeInfo> selected) mutable {
      // The state of one listing. Each pending callback holds the shared pointer, which keeps the
      // walk alive between steps without the coordinator owning it.
      struct Walk {
        std::vector<VolumeInfo> volumes;
        std::vector<QuorrelCLIVolumeStatus> statuses;
        bool watchPerformance = false;
        bool performance = false;
        Reply<std::vector<QuorrelCLIVolumeStatus>> reply;
        static void step(const std::weak_ptr<AppCoordinator>& weak, const std::shared_ptr<Walk>& walk) {
          const auto current = weak.lock();
          if (!current) {
            return;
          }
          // The number of finished statuses is also the index of the next volume. With two volumes
          // the steps see 0, then 1, then 2, where the reply is sent. An empty selection replies
          // in the first step.
          if (walk->statuses.size() == walk->volumes.size()) {
            walk->reply(std::move(walk->statuses));
            return;
          }
          current->cliVolumeStatus(walk->volumes[walk->statuses.size()], walk->watchPerformance, walk->performance,
                                   std::nullopt, std::nullopt, [weak, walk](QuorrelCLIVolumeStatus status) {
                                     // The status must be stored before the next step, which finds
                                     // its volume by the size of this vector. A volume without an
                                     // actor answers before cliVolumeStatus returns, so step then
                                     // runs nested in itself.
                                     walk->statuses.push_back(std::move(status));
                                     step(weak, walk);
                                   });
        }
      };
      auto walk = std::make_shared<Walk>();
      walk->volumes = sortedByRootPath(std::move(selected));
      walk->watchPerformance = includeWatchPerformance;
      walk->performance = includePerformanceDiagnostics;
      walk->reply = std::move(reply);
      Walk::step(weak, walk);
    };
    if (!rootPath) {
      std::vector<VolumeInfo> all;
      for (auto& [path, volume] : *table) {
        // The volumes can be moved out because the table is not read again on this branch.
        all.push_back(std::move(volume));
      }
      listSelected(std::move(all));
      return;
    }
    // A path typed with a slash at its end, such as /Volumes/Data/, still finds the key
    // /Volumes/Data. A hit here avoids the resolver altogether.
    const std::string trimmed(trimmingTrailingSlashes(*rootPath));
    if (const auto exact = table->find(trimmed); exact != table->end()) {
      listSelected({exact->second});
      return;
    }
    // A relative path names nothing the app may look up for the caller.
    if (!rootPath->starts_with('/') || !self->services_.pathResolver) {
      listSelected({});
      return;
    }
    self->services_.pathResolver->resolve(
        *rootPath, {}, self->mainQueue(),
        [weak, table, listSelected = std::move(listSelected)](CoordinatorFilesystemPathResolution resolution) mutable {
          const auto current = weak.lock();
          if (!current || current->isShuttingDown_) {
            return;
          }
          const std::string selection = resolution.path();
          const auto* directory = std::get_if<CoordinatorFilesystemPathResolution::Directory>(&resolution.value);
          // A directory outside the table is added only where the app needs no grants. Where it
          // does, a path can select only among the volumes already gathered.
          if (directory && !current->requiresAuthorizedRoots()) {
            const VolumeInfo volume = current->targetVolumeInfo(directory->volume, std::nullopt);
            table->insert_or_assign(current->canonicalRootPath(volume.rootURL), volume);
          }
          const auto selected = table->find(selection);
          listSelected(selected != table->end() ? std::vector<VolumeInfo>{selected->second} : std::vector<VolumeInfo>{});
        });
  });
}

// Collects everything for one volume in a shared Build, which the callbacks pass along until
// finish sends the reply. The actor is asked for its status first, then for watch performance if
// wanted, and the performance diagnostics are read last.
void AppCoordinator::cliVolumeStatus(const VolumeInfo& volume, bool includeWatchPerformance,
                                     bool includePerformanceDiagnostics,
                                     const std::optional<QuorrelCLIViewerControlDiagnostics>& control,
                                     const std::optional<CLIViewerRuntimeSample>& sample,
                                     Reply<QuorrelCLIVolumeStatus> reply) {
  // The handle's values and the choice of viewer are those of now; the viewer's diagnostics are
  // read after the actor has answered.
  struct Build {
    VolumeInfo volume;
    // A copy, so the record keeps the handle's values from the time of the request even if
    // handles_ changes before the actor answers.
    std::optional<VolumeActorHandle> handle;
    std::shared_ptr<CoordinatedViewer> viewer;
    std::shared_ptr<CoordinatedVolumeActor> actor;
    QuorrelCLIVolumeStatus status;
    bool watchPerformance = false;
    bool performance = false;
    std::optional<QuorrelCLIViewerControlDiagnostics> control;
    std::optional<CLIViewerRuntimeSample> sample;
    Reply<QuorrelCLIVolumeStatus> reply;
  };
  auto build = std::make_shared<Build>();
  build->volume = volume;
  if (const auto handle = handles_.find(volume.rootURL); handle != handles_.end()) {
    build->handle = handle->second;
  }
  if (const auto viewer = viewerWindows_.viewer(volume.rootURL)) {
    build->viewer = viewer;
  }
  // A handle's actor takes precedence over the viewer's. The viewer is consulted only when there
  // is no handle, not when the handle's actor is null.
  build->actor = build->handle ? build->handle->actor : build->viewer ? build->viewer->volumeActor() : nullptr;
  std::optional<VolumeActorScanStatus> scanStatus;
  // When performance figures are wanted, the viewer's scan summary is preferred, as the pipeline
  // figures in finish also come from the viewer first. Otherwise the handle's summary comes first
  // and the viewer's is the fallback.
  if (includePerformanceDiagnostics && build->viewer) {
    scanStatus = viewerScanStatusSummary(*build->viewer);
  } else if (build->handle) {
    scanStatus = handleScanStatusSummary(*build->handle);
  } else if (build->viewer) {
    scanStatus = viewerScanStatusSummary(*build->viewer);
  }
  build->status = statusRecord(volume, build->handle ? &*build->handle : nullptr, build->viewer != nullptr, scanStatus);
  build->watchPerformance = includeWatchPerformance;
  build->performance = includePerformanceDiagnostics;
  build->control = control;
  build->sample = sample;
  build->reply = std::move(reply);

  // The one place that sends the reply. Each path below calls it a single time, which matters
  // because it moves both the status and the reply out of build. If the coordinator is gone, no
  // reply is sent.
  const auto finish = [weak = weak_from_this(), build] {
    const auto self = weak.lock();
    if (!self) {
      return;
    }
    if (build->performance) {
      const std::optional<VolumePipelineDiagnostics> base =
          build->viewer ? build->viewer->pipelineDiagnostics()
                        : build->handle ? build->handle->lastPipelineDiagnostics : std::nullopt;
      build->status.performanceDiagnostics = self->performanceDiagnosticsRecord(base, build->actor, build->viewer.get());
    }
    if (build->control || build->sample) {
      build->status.developerDiagnostics =
          self->exactRootDeveloperDiagnostics(build->volume.rootURL, build->control, build->sample);
    }
    build->reply(std::move(build->status));
  };
  // With no actor there is nothing to wait for, so the reply is sent before this function returns,
  // without completeness or watch performance.
  if (!build->actor) {
    finish();
    return;
  }
  build->actor->statusWithCompleteness(
      volume, mainQueue(),
      [build, finish, &queue = mainQueue()](
          std::optional<CoordinatedVolumeActor::StatusWithCompleteness> current) mutable {
        // A handle's status is the last one the actor delivered, and a publication alone delivers
        // none: the version and its coverage are those the completeness report is bound to.
        if (current) {
          build->status.copyPublication(current->scanStatus);
          build->status.completeness = std::move(current->completeness);
        }
        if (!build->watchPerformance) {
          finish();
          return;
        }
        // Requested only after the status has arrived, so both callbacks write to build one after
        // the other and finish sees the complete record.
        build->actor->watchPerformanceSnapshot(
            queue, [build, finish](std::optional<WatchPerformanceSnapshot> performance) mutable {
              build->status.watchPerformance = std::move(performance);
              finish();
            });
      });
}

// Lists active scans without asking any actor for completeness or watch performance, so it can
// return its result directly. Handles come first, then viewers whose root has not been listed yet.
std::vector<QuorrelCLIVolumeStatus> AppCoordinator::performanceDiagnostics(bool includePerformanceDiagnostics) const {
  std::vector<QuorrelCLIVolumeStatus> statuses;
  std::set<std::string> listed;
  for (const auto& [rootURL, handle] : handles_) {
    const VolumeActorScanStatus scanStatus = handleScanStatusSummary(handle);
    if (!scanStatus.isActive()) {
      continue;
    }
    // Only active handles are noted. If the handle for a root is idle but its viewer's scan is
    // active, the second loop still lists that root, described by the viewer alone.
    listed.insert(rootURL);
    const auto viewer = viewerWindows_.viewers().find(rootURL);
    const CoordinatedViewer* open = viewer != viewerWindows_.viewers().end() ? viewer->second.get() : nullptr;
    QuorrelCLIVolumeStatus status = statusRecord(handle.info, &handle, open != nullptr, scanStatus);
    if (includePerformanceDiagnostics) {
      status.performanceDiagnostics = performanceDiagnosticsRecord(
          open != nullptr ? open->pipelineDiagnostics() : handle.lastPipelineDiagnostics, handle.actor, open);
    }
    statuses.push_back(std::move(status));
  }
  for (const auto& [rootURL, viewer] : viewerWindows_.viewers()) {
    const VolumeInfo* volume = viewerRecords_.target(rootURL);
    // A viewer without a recorded target is passed over, since there is no volume info to build a
    // record from.
    if (listed.contains(rootURL) || volume == nullptr) {
      continue;
    }
    const VolumeActorScanStatus scanStatus = viewerScanStatusSummary(*viewer);
    if (!scanStatus.isActive()) {
      continue;
    }
    // The null handle means the record has no lifecycle status and is never reported as watching.
    QuorrelCLIVolumeStatus status = statusRecord(*volume, nullptr, true, scanStatus);
    if (includePerformanceDiagnostics) {
      status.performanceDiagnostics =
          performanceDiagnosticsRecord(viewer->pipelineDiagnostics(), viewer->volumeActor(), viewer.get());
    }
    statuses.push_back(std::move(status));
  }
  return statuses;
}

QuorrelCLIPrivacySafeDiagnostics AppCoordinator::diagnosticsExportPayload(bool debugDiagnosticsEnabled) const {
  // The flag decides whether the records carry performance figures, not which scans are listed, so
  // activeScanCount is the same with debugging on or off.
  const std::vector<QuorrelCLIVolumeStatus> active = performanceDiagnostics(debugDiagnosticsEnabled);
  QuorrelCLIPrivacySafeDiagnostics payload;
  payload.debugDiagnosticsEnabled = debugDiagnosticsEnabled;
  payload.refreshRate = std::string(rawValue(SettingsStore::read(*services_.defaults, settings::uiRefreshRate)));
  payload.safeModeEnabled = SettingsStore::safeModeEnabled(*services_.defaults);
  payload.activeScanCount = static_cast<std::int64_t>(active.size());
  // These counts cover every handle, idle ones too, so they need not add up to activeScanCount.
  // With three handles of which one is scanning, and no other active viewer, the lifecycle counts
  // total 3 and the active count is 1.
  for (const auto& [rootURL, handle] : handles_) {
    ++payload.lifecycleCounts[std::string(rawValue(handle.status))];
    ++payload.watchStateCounts[std::string(rawValue(handle.watchState))];
    payload.watchedTargetCount += handle.watchState == QuorrelCLIWatchState::watching ? 1 : 0;
  }
  // Only the performance figures are taken from each status; its root path, name and reason are
  // not copied to the payload. With debugging off no status has figures, and the list stays empty.
  for (const QuorrelCLIVolumeStatus& status : active) {
    if (status.performanceDiagnostics) {
      payload.activeTargetDiagnostics.push_back(*status.performanceDiagnostics);
    }
  }
  return payload;
}

}  // namespace quorrel
