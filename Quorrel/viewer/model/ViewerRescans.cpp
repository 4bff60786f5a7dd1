/*
 * Runs full and targeted rescans for a viewer and reports their course in toasts. Each request
 * passes through checks on the path and scan state, then an app hook that may answer later, then
 * the actor, whose reply comes back on the main queue. Since the window can close during either
 * wait, callbacks carry the owner's weak lifetime and test it before they touch `this`. The hook
 * told of a finished targeted rescan is copied into the callback, so it hears the result even when
 * the viewer is gone.
 */
#include <algorithm>
#include <memory>
#include <utility>

#include "Quorrel/layout/TreemapLayoutEngine.h"
#include "Quorrel/coordinator/CoordinatedVolumeActor.h"
#include "Quorrel/viewer/model/ViewerAnalytics.h"
#include "Quorrel/viewer/model/ViewerPaths.h"
#include "Quorrel/viewer/model/ViewerRescans.h"
#include "Quorrel/viewer/model/ViewerToasts.h"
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

// The three outcomes that leave the item alone for a stated reason, or for none, are shown as
// errors. rejectedUnavailable leaves the switch for the general message at the end, as would a
// value with no case.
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
  // Index of the next path to ask for, moved on before the request goes out, so the answer finds
  // it ready.
  std::size_t next = 0;
  std::int64_t rescanned = 0;
  // Counts each outcome but a start or an escalation, so a path queued or already covered by
  // another rescan lands here too.
  std::int64_t notRescanned = 0;
  bool escalated = false;
};

}  // namespace

ViewerRescans::ViewerRescans(Surroundings surroundings) : surroundings_(std::move(surroundings)) {}

void ViewerRescans::installScanCrashLoopHooks(ViewerScanCrashLoopHooks hooks) { hooks_ = std::move(hooks); }

void ViewerRescans::rescan(AnalyticsEvent::ScanSource source, std::move_only_function<void(bool started)> started) {
  const std::shared_ptr<CoordinatedVolumeActor>& actor = surroundings_.volumeActor;
  if (!actor) {
    if (started) {
      started(false);
    }
    return;
  }
  // Owns all it needs after a wait: the actor, the caller's callback and the weak lifetime.
  // `started` is called on each path through it, with false when the window has closed, so a
  // caller waiting for the answer is not left hanging.
  auto proceed = [this, owner = surroundings_.lifetime(), actor, source, started = std::move(started)](
                     bool allowed) mutable {
    // The window may have closed while the app decided.
    const bool alive = !owner.expired();
    const bool go = alive && allowed;
    if (alive && !allowed) {
      surroundings_.toasts.showError(std::string(rescanPausedText));
    }
    if (go) {
      surroundings_.analytics.recordRescanStarted(source);
      surroundings_.scanStateDidChange();
      actor->rescan(surroundings_.mainQueue, [] {});
    }
    if (started) {
      started(go);
    }
  };
  if (hooks_.willRestartScan) {
    hooks_.willRestartScan(source, std::move(proceed));
  } else {
    proceed(true);
  }
}

// The path is tested both as given and standardized, since standardizing could change the form of
// a pseudo path. The root passes without a lookup in the tree; another path must have a node
// there, so an item no longer shown is refused.
bool ViewerRescans::canRescan(std::string_view path) const {
  if (!surroundings_.volumeActor || !surroundings_.isVolumeAvailable()) {
    return false;
  }
  const std::string standardized = standardizePath(path);
  if (isViewerPseudoPath(path) || isViewerPseudoPath(standardized) ||
      !isWithinRoot(standardized, surroundings_.rootPath)) {
    return false;
  }
  if (standardized == standardizePath(surroundings_.rootPath)) {
    return true;
  }
  // A symbolic link is never followed, so rescanning one would read nothing new.
  const std::optional<IndexNodeView> found = surroundings_.node(standardized);
  return found.has_value() && found->kind() != NodeKind::symlink;
}

std::string ViewerRescans::rescanActionTitle(std::string_view path) const {
  // Tested before the root, so during a scan even the root gets this title. rescanItem() follows
  // the same split: only a settled scan turns a rescan of the root into a full one.
  if (!surroundings_.isScanSettled()) {
    return "Re-scan After Current Scan";
  }
  const std::string standardized = standardizePath(path);
  if (standardized == standardizePath(surroundings_.rootPath)) {
    return "Re-scan Everything";
  }
  const std::optional<IndexNodeView> found = surroundings_.node(standardized);
  // A path without a node in the tree is titled as a folder.
  return found.has_value() && found->kind() == NodeKind::file ? "Re-scan This File" : "Re-scan This Folder";
}

void ViewerRescans::rescanItem(std::string_view path) {
  if (!surroundings_.volumeActor || !canRescan(path)) {
    surroundings_.toasts.showError("This item cannot be rescanned right now.");
    return;
  }
  const std::string standardized = standardizePath(path);
  if (standardized == standardizePath(surroundings_.rootPath) && surroundings_.isScanSettled()) {
    surroundings_.toasts.show(rescanToast("Started a full rescan."));
    rescan(AnalyticsEvent::ScanSource::userInterface);
    return;
  }
  // The path is copied because the hook may answer after the caller's view has ended. The lambda
  // uses `this` without a check of its own; askToBeginTargetedScan() tests the owner before
  // running it.
  askToBeginTargetedScan({std::string(path)}, [this, path = std::string(path)] { startItemRescan(path); });
}

void ViewerRescans::askToBeginTargetedScan(const std::vector<std::string>& paths, std::function<void()> start) {
  // An answer after the owner has gone is dropped without a toast, since `surroundings_` went with
  // it.
  auto begin = [this, owner = surroundings_.lifetime(), start = std::move(start)](bool allowed) {
    if (owner.expired()) {
      return;
    }
    if (allowed) {
      start();
    } else {
      surroundings_.toasts.showError(std::string(rescanPausedText));
    }
  };
  if (hooks_.willBeginTargetedScan) {
    hooks_.willBeginTargetedScan(paths, AnalyticsEvent::ScanSource::userInterface, std::move(begin));
  } else {
    begin(true);
  }
}

void ViewerRescans::startItemRescan(const std::string& path) {
  // Public, so it can be called without the checks in rescanItem() and tests the actor itself.
  if (!surroundings_.volumeActor) {
    return;
  }
  const std::string standardized = standardizePath(path);
  const std::string name = rescanDisplayName(standardized);
  surroundings_.toasts.show(rescanToast("Rescanning " + name + "\u2026", false, true));
  // The task is shared between the window, which can cancel it through trackTask, and the reply
  // below, which reads it.
  const ViewerTask task;
  surroundings_.trackTask(task);
  surroundings_.volumeActor->rescanSubtreeNow(
      path, surroundings_.mainQueue,
      [this, owner = surroundings_.lifetime(), name, task,
       finished = hooks_.didFinishTargetedScan](VolumeTargetedRescanOutcome outcome) {
        // A stopped window reports the rescan as not done and shows nothing.
        const VolumeTargetedRescanOutcome told =
            task.isCancelled() ? VolumeTargetedRescanOutcome::rejectedUnavailable : outcome;
        // Comes before the lifetime test because it needs only the callback's own copies. From
        // here on `this` is used, so the owner must still be there.
        if (finished) {
          finished(told);
        }
        if (task.isCancelled() || owner.expired()) {
          return;
        }
        surroundings_.toasts.show(targetedRescanToast(outcome, name));
      });
}

// Cleans up a selection before asking: standardized paths, each once, in sorted order. Unlike
// rescanItem(), it refuses the whole selection while a scan is running and does not look the paths
// up in the tree.
void ViewerRescans::rescanItems(const std::vector<std::string>& paths) {
  if (!surroundings_.volumeActor) {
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
  // While the scan is busy `eligible` stays empty, so both causes, a busy scan and a selection
  // with no usable path, end in the one error below. If some paths are usable, the others are left
  // out without a message.
  const bool idle = surroundings_.isScanSettled() && surroundings_.isVolumeAvailable();
  std::vector<std::string> eligible;
  if (idle) {
    std::ranges::copy_if(unique, std::back_inserter(eligible), [&](const std::string& path) {
      return !isViewerPseudoPath(path) && isWithinRoot(path, surroundings_.rootPath);
    });
  }
  if (eligible.empty()) {
    surroundings_.toasts.showError("These items cannot be rescanned while the current scan is busy.");
    return;
  }
  const std::string root = standardizePath(surroundings_.rootPath);
  // A full rescan covers the other chosen paths as well, so the root replaces the whole selection.
  if (std::ranges::find(eligible, root) != eligible.end()) {
    surroundings_.toasts.show(rescanToast("Started a full rescan."));
    rescan(AnalyticsEvent::ScanSource::userInterface);
    return;
  }
  askToBeginTargetedScan(eligible, [this, eligible] { startItemsRescan(eligible); });
}

void ViewerRescans::startItemsRescan(std::vector<std::string> eligible) {
  if (!surroundings_.volumeActor) {
    return;
  }
  surroundings_.toasts.show(rescanToast(
      eligible.size() == 1
          ? std::string("Rescanning the selected item\u2026")
          : "Rescanning " + surroundings_.formattedCount(std::ssize(eligible)) + " selected items\u2026",
      false, true));
  const ViewerTask task;
  surroundings_.trackTask(task);
  auto batch = std::make_shared<ViewerBatchRescan>();
  batch->paths = std::move(eligible);

  // Each answer, back on the main queue, asks for the next path; the last one reports.
  auto step = std::make_shared<std::function<void()>>();
  *step = [this, owner = surroundings_.lifetime(), batch, task, actor = surroundings_.volumeActor,
           finished = hooks_.didFinishTargetedScan, &queue = surroundings_.mainQueue,
           weakStep = std::weak_ptr(step)]() {
    // Read anew at each step, so a cancelled batch sends no further request; one already sent
    // still answers and ends up here.
    const bool cancelled = task.isCancelled();
    if (!cancelled && !batch->escalated && batch->next < batch->paths.size()) {
      const std::string path = batch->paths[batch->next++];
      // The function holds itself only weakly, as a strong pointer would form a cycle and never be
      // freed. The pending answer holds the strong one, so the chain lives exactly as long as a
      // reply is due. lock() succeeds because the caller, startItemsRescan() or the previous
      // answer, still holds a pointer during the call.
      actor->rescanSubtreeNow(path, queue, [batch, step = weakStep.lock()](VolumeTargetedRescanOutcome outcome) {
        if (outcome == VolumeTargetedRescanOutcome::started) {
          ++batch->rescanned;
        } else if (outcome == VolumeTargetedRescanOutcome::escalatedToFullRescan) {
          // The next step then skips the remaining paths, since the full rescan reads them too.
          batch->escalated = true;
        } else {
          ++batch->notRescanned;
        }
        (*step)();
      });
      return;
    }
    using Outcome = VolumeTargetedRescanOutcome;
    // Reached once per batch, when the paths run out, a rescan escalates or the task is cancelled.
    // Cancelling outranks the counts: a batch stopped after two rescans is reported as
    // unavailable. Otherwise one rescanned path is enough for `started`.
    if (finished) {
      finished(cancelled           ? Outcome::rejectedUnavailable
               : batch->escalated  ? Outcome::escalatedToFullRescan
               : batch->rescanned > 0 ? Outcome::started
                                      : Outcome::rejectedUnavailable);
    }
    // The steps so far used only captured values; the toasts below are reached through `this`.
    if (owner.expired() || cancelled) {
      return;
    }
    ViewerToasts& toasts = surroundings_.toasts;
    const auto& count = surroundings_.formattedCount;
    if (batch->escalated) {
      toasts.show(rescanToast("A full rescan was started."));
    } else if (batch->notRescanned > 0) {
      toasts.showError("Rescanned " + count(batch->rescanned) + (batch->rescanned == 1 ? " item; " : " items; ") +
                       count(batch->notRescanned) + " could not be rescanned.");
    } else if (batch->rescanned == 1) {
      toasts.show(rescanToast("Rescanned the selected item. The visualization is up to date."));
    } else {
      toasts.show(rescanToast("Rescanned " + count(batch->rescanned) + " items. The visualization is up to date."));
    }
  };
  (*step)();
}

}  // namespace quorrel
