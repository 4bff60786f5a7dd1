#include <algorithm>
#include <memory>
#include <utility>

#include "Quorrel/layout/TreemapLayoutEngine.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "platform/format/DisplayText.h"
#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

bool isViewerPseudoPath(std::string_view path) {
  return path == TreemapLayoutEngine::freeSpacePath || path == TreemapLayoutEngine::unscannedSpacePath;
}

std::string rescanDisplayName(std::string_view path) { return displayedName(lastPathComponent(path)); }

ToastContent rescanToast(std::string message, bool isError = false, bool isPending = false) {
  ToastContent toast = ToastContent::plain(std::move(message));
  toast.isError = isError;
  toast.isPending = isPending;
  return toast;
}

ToastContent targetedRescanToast(VolumeTargetedRescanOutcome outcome, const std::string& name) {
  using Outcome = VolumeTargetedRescanOutcome;
  switch (outcome) {
    case Outcome::started: return rescanToast("Rescanned " + name + ". The visualization is up to date.");
    case Outcome::queuedUntilScanCompletes:
      return rescanToast(name + " will be rescanned when the current scan finishes.");
    case Outcome::coveredByInFlightRescan: return rescanToast(name + " is already covered by a rescan in progress.");
    case Outcome::escalatedToFullRescan: return rescanToast("A full rescan was started to refresh " + name + ".");
    case Outcome::rejectedExcluded: return rescanToast(name + " is excluded by the current scan settings.", true);
    case Outcome::rejectedOutsideRoot: return rescanToast(name + " is outside this scan.", true);
    case Outcome::rejectedUnavailable: break;
  }
  return rescanToast("Quorrel could not rescan " + name + ".", true);
}

// A selection's rescans, one after another in path order; the first escalation ends them.
struct ViewerBatchRescan {
  std::vector<std::string> paths;
  std::size_t next = 0;
  std::int64_t rescanned = 0;
  std::int64_t notRescanned = 0;
  bool escalated = false;
};

}  // namespace

void ViewerViewModel::rescan(AnalyticsEvent::ScanSource source, std::move_only_function<void(bool started)> started) {
  if (!volumeActor) {
    if (started) {
      started(false);
    }
    return;
  }
  auto proceed = [self = weakRef(), actor = volumeActor, source, started = std::move(started)](bool allowed) mutable {
    const auto model = self.lock();
    // The model may have moved on to another actor while the app decided.
    const bool go = model && allowed && model->volumeActor == actor;
    if (model && !allowed) {
      model->toasts_.showError(std::string(rescanPausedText));
    }
    if (go) {
      model->analytics_.recordRescanStarted(source);
      model->scanStateDidChange();
      actor->rescan(model->services_.mainQueue, [] {});
    }
    if (started) {
      started(go);
    }
  };
  if (onWillRestartScan) {
    onWillRestartScan(source, std::move(proceed));
  } else {
    proceed(true);
  }
}

bool ViewerViewModel::canRescan(std::string_view path) const {
  if (!volumeActor || volumeUnavailableReason->has_value()) {
    return false;
  }
  const std::string standardized = standardizePath(path);
  if (isViewerPseudoPath(path) || isViewerPseudoPath(standardized) || !isWithinRoot(standardized)) {
    return false;
  }
  if (standardized == standardizePath(*rootPath)) {
    return true;
  }
  // A symbolic link is never followed, so rescanning one would read nothing new.
  const std::optional<IndexNodeView> found = node(standardized);
  return found.has_value() && found->kind() != NodeKind::symlink;
}

std::string ViewerViewModel::rescanActionTitle(std::string_view path) const {
  if (*scanState != ScanState::complete || recoveryActivity->has_value()) {
    return "Re-scan After Current Scan";
  }
  const std::string standardized = standardizePath(path);
  if (standardized == standardizePath(*rootPath)) {
    return "Re-scan Everything";
  }
  const std::optional<IndexNodeView> found = node(standardized);
  return found.has_value() && found->kind() == NodeKind::file ? "Re-scan This File" : "Re-scan This Folder";
}

void ViewerViewModel::rescanItem(std::string_view path) {
  if (!volumeActor || !canRescan(path)) {
    toasts_.showError("This item cannot be rescanned right now.");
    return;
  }
  const std::string standardized = standardizePath(path);
  if (standardized == standardizePath(*rootPath) && *scanState == ScanState::complete &&
      !recoveryActivity->has_value()) {
    toasts_.show(rescanToast("Started a full rescan."));
    rescan(AnalyticsEvent::ScanSource::userInterface);
    return;
  }
  auto begin = [self = weakRef(), path = std::string(path)](bool allowed) {
    if (const auto model = self.lock(); model && allowed) {
      model->startItemRescan(path);
    } else if (model) {
      model->toasts_.showError(std::string(rescanPausedText));
    }
  };
  if (onWillBeginTargetedScan) {
    onWillBeginTargetedScan({std::string(path)}, AnalyticsEvent::ScanSource::userInterface, std::move(begin));
  } else {
    begin(true);
  }
}

void ViewerViewModel::startItemRescan(const std::string& path) {
  if (!volumeActor) {
    return;
  }
  const std::string standardized = standardizePath(path);
  const std::string name = rescanDisplayName(standardized);
  toasts_.show(rescanToast("Rescanning " + name + "\u2026", false, true));
  const ViewerTask task;
  inFlightTask = task;
  volumeActor->rescanSubtreeNow(
      path, services_.mainQueue,
      [self = weakRef(), name, task, finished = onDidFinishTargetedScan](VolumeTargetedRescanOutcome outcome) {
        // A stopped model reports the rescan as not done and shows nothing.
        const VolumeTargetedRescanOutcome told =
            task.isCancelled() ? VolumeTargetedRescanOutcome::rejectedUnavailable : outcome;
        if (finished) {
          finished(told);
        }
        if (task.isCancelled()) {
          return;
        }
        if (auto model = self.lock()) {
          model->toasts_.show(targetedRescanToast(outcome, name));
        }
      });
}

void ViewerViewModel::rescanItems(const std::vector<std::string>& paths) {
  if (!volumeActor) {
    return;
  }
  std::vector<std::string> unique;
  for (const std::string& path : paths) {
    std::string standardized = standardizePath(path);
    if (std::ranges::find(unique, standardized) == unique.end()) {
      unique.push_back(std::move(standardized));
    }
  }
  std::ranges::sort(unique);
  const bool idle = *scanState == ScanState::complete && !recoveryActivity->has_value() &&
                    !volumeUnavailableReason->has_value();
  std::vector<std::string> eligible;
  if (idle) {
    std::ranges::copy_if(unique, std::back_inserter(eligible),
                         [&](const std::string& path) { return !isViewerPseudoPath(path) && isWithinRoot(path); });
  }
  if (eligible.empty()) {
    toasts_.showError("These items cannot be rescanned while the current scan is busy.");
    return;
  }
  const std::string root = standardizePath(*rootPath);
  if (std::ranges::find(eligible, root) != eligible.end()) {
    toasts_.show(rescanToast("Started a full rescan."));
    rescan(AnalyticsEvent::ScanSource::userInterface);
    return;
  }
  auto begin = [self = weakRef(), eligible](bool allowed) {
    if (const auto model = self.lock(); model && allowed) {
      model->startItemsRescan(eligible);
    } else if (model) {
      model->toasts_.showError(std::string(rescanPausedText));
    }
  };
  if (onWillBeginTargetedScan) {
    onWillBeginTargetedScan(eligible, AnalyticsEvent::ScanSource::userInterface, std::move(begin));
  } else {
    begin(true);
  }
}

void ViewerViewModel::startItemsRescan(std::vector<std::string> eligible) {
  if (!volumeActor) {
    return;
  }
  toasts_.show(rescanToast(eligible.size() == 1
                            ? std::string("Rescanning the selected item\u2026")
                            : "Rescanning " + formattedCount(std::ssize(eligible)) + " selected items\u2026",
                        false, true));
  const ViewerTask task;
  inFlightTask = task;
  auto batch = std::make_shared<ViewerBatchRescan>();
  batch->paths = std::move(eligible);

  // Each answer, back on the main queue, asks for the next path; the last one reports.
  auto step = std::make_shared<std::function<void()>>();
  *step = [self = weakRef(), batch, task, actor = volumeActor, finished = onDidFinishTargetedScan,
           &queue = services_.mainQueue, weakStep = std::weak_ptr(step)]() {
    const bool cancelled = task.isCancelled();
    if (!cancelled && !batch->escalated && batch->next < batch->paths.size()) {
      const std::string path = batch->paths[batch->next++];
      actor->rescanSubtreeNow(path, queue, [batch, step = weakStep.lock()](VolumeTargetedRescanOutcome outcome) {
        if (outcome == VolumeTargetedRescanOutcome::started) {
          ++batch->rescanned;
        } else if (outcome == VolumeTargetedRescanOutcome::escalatedToFullRescan) {
          batch->escalated = true;
        } else {
          ++batch->notRescanned;
        }
        (*step)();
      });
      return;
    }
    using Outcome = VolumeTargetedRescanOutcome;
    if (finished) {
      finished(cancelled           ? Outcome::rejectedUnavailable
               : batch->escalated  ? Outcome::escalatedToFullRescan
               : batch->rescanned > 0 ? Outcome::started
                                      : Outcome::rejectedUnavailable);
    }
    auto model = self.lock();
    if (!model || cancelled) {
      return;
    }
    if (batch->escalated) {
      model->toasts_.show(rescanToast("A full rescan was started."));
    } else if (batch->notRescanned > 0) {
      model->toasts_.showError("Rescanned " + model->formattedCount(batch->rescanned) +
                            (batch->rescanned == 1 ? " item; " : " items; ") +
                            model->formattedCount(batch->notRescanned) + " could not be rescanned.");
    } else if (batch->rescanned == 1) {
      model->toasts_.show(rescanToast("Rescanned the selected item. The visualization is up to date."));
    } else {
      model->toasts_.show(rescanToast("Rescanned " + model->formattedCount(batch->rescanned) +
                                   " items. The visualization is up to date."));
    }
  };
  (*step)();
}

void ViewerViewModel::abortScan() {
  if (!volumeActor) {
    return;
  }
  scanState = ScanState::aborted;
  scanFailureReason = std::nullopt;
  // Shown at once; but a scan that ended just before the press, or an abort that timed out, is
  // not aborted: then the actor's own status is shown again.
  using Outcome = CoordinatedVolumeActor::ScanAbortOutcome;
  volumeActor->requestScanAbort(services_.mainQueue, [self = weakRef()](Outcome outcome) {
    const auto model = self.lock();
    if (!model || outcome == Outcome::aborted) {
      return;
    }
    model->volumeActor->scanStatus(model->services_.mainQueue, [self](VolumeActorScanStatus status) {
      if (const auto current = self.lock()) {
        current->presentationIntake().forgetAdoptedActorStatus();
        current->applyActorStatus(status);
      }
    });
  });
}

void ViewerViewModel::applyActorScanState(ScanState state) {
  switch (state) {
    case ScanState::scanning: scanStateDidChange(); break;
    case ScanState::aborted: scanState = ScanState::aborted; break;
    case ScanState::complete:
      scanState = ScanState::complete;
      scanFailureReason = std::nullopt;
      break;
  }
}

}  // namespace quorrel
