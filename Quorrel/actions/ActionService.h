#pragma once

#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Quorrel/access/OperationAccessContext.h"
#include "Quorrel/actions/ActionError.h"
#include "Quorrel/actions/ActionOutcome.h"
#include "Quorrel/actions/ActionRequest.h"
#include "Quorrel/actions/ActionTargetPrecondition.h"
#include "Quorrel/actions/DeleteQuarantine.h"
#include "Quorrel/actions/FilesystemActionTarget.h"
#include "Quorrel/actions/TrashHandle.h"
#include "core/coverage/reclaim/ReclaimEstimate.h"
#include "core/scanner/ScanIOControl.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Executor.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// The one component that acts on the user's items, one request at a time in the order asked. Before
// anything happens it checks, in this order: that a lease on the location can be had, that
// Read-Only Mode is off (reveal alone runs in it), that the item still exists, and that it lies
// strictly inside the scan root (the root itself may only be revealed). A refused check leaves the
// file system untouched, and the lease is released on every path.
//
// Each viewer window of a live scan owns one for its scan root; the duplicate action of the app
// makes a short-lived one and calls `performIsolated` directly. Made with `make`: queued work
// keeps the service alive until it has run.
//
// The file-system calls of an action may hang (a vanished network volume), so the service's queue
// never makes them: each action runs on a blocking-work thread through a scan I/O broker, and the
// queue only orders the actions and hears their answers. An action that goes `callDeadlineSeconds`
// without progress is answered `timedOut` and the next one starts; once its hung call returns, the
// abandoned one starts no further change (it still puts back what it had moved aside).
class ActionService : public std::enable_shared_from_this<ActionService> {
 public:
  using Result = std::expected<ActionOutcome, ActionError>;
  using Completion = std::move_only_function<void(Result)>;

  // How long an action may go without progress (each step it completes, each entry a deletion or
  // an archive gets through) before it is given up.
  static constexpr double callDeadlineSeconds = 30.0;

  // What the service asks of the platform; tests put fakes in their place.
  struct Providers {
    // Asked as a long step advances: keeps the action's deadline away, and answers false once the
    // action was given up, to stop there.
    using Proceed = std::function<bool()>;

    // Available capacity of the volume of a folder, none when unknown.
    std::function<std::optional<std::int64_t>(const std::string& folder)> capacity = defaultCapacity;
    // Shows the item in the file manager; must not wait for the file manager. The app hands in the
    // desktop's (postRevealInFileManager); without one a reveal is refused as not supported.
    std::function<void(const std::string& path)> reveal;
    // The Read-Only Mode test, asked at every decision point.
    std::function<bool()> safeMode = defaultSafeMode;
    // Told true before and false after the body of every action but a reveal (the install safety
    // gate's file-change registration); may be empty.
    std::function<void(bool inProgress)> updateActivity;
    std::function<Timestamp()> now = defaultNow;
    // Moves the item at `path` to the Trash, recording `originalPath` as where it came from;
    // answers where it went, when known.
    std::function<std::expected<std::optional<std::string>, FileError>(const std::string& path,
                                                                       const std::string& originalPath)>
        trash = defaultTrash;
    // Removes the entry `name` of the open folder `folderFd`, recursively (a deletion).
    std::function<std::expected<void, FileError>(int folderFd, const std::string& name, const std::string& shownPath,
                                                 const Proceed& proceed)>
        remove = defaultRemove;
    // Bytes usable for new data on the volume of a folder (compression).
    std::function<std::int64_t(const std::string& folder)> freeSpace = defaultFreeSpace;
    // Bytes an item will need when compressed.
    std::function<std::int64_t(const std::string& path, const Proceed& proceed)> sourceSize = defaultSourceSize;
    // Makes the archive of `source` at exactly `archive`.
    std::function<std::expected<void, ActionError>(const std::string& source, const std::string& archive,
                                                   const Proceed& proceed)>
        archive = defaultArchive;

    static std::optional<std::int64_t> defaultCapacity(const std::string& folder);
    static std::expected<std::optional<std::string>, FileError> defaultTrash(const std::string& path,
                                                                             const std::string& originalPath);
    static std::expected<void, FileError> defaultRemove(int folderFd, const std::string& name,
                                                        const std::string& shownPath, const Proceed& proceed);
    // The volume's free bytes; the largest value when the volume reports none.
    static std::int64_t defaultFreeSpace(const std::string& folder);
    // Nothing there: 0; a folder: the sizes of everything in it (what was counted when `proceed`
    // stops it); else the item's own size.
    static std::int64_t defaultSourceSize(const std::string& path, const Proceed& proceed);
    static std::expected<void, ActionError> defaultArchive(const std::string& source, const std::string& archive,
                                                           const Proceed& proceed);
    // Hands the item to the main queue (the Qt main thread), which asks the file manager.
    // isReadOnlyModeEnabled(): on for the whole run of a Recovery launch, whatever the stored key.
    static bool defaultSafeMode();
    static Timestamp defaultNow();
  };

  // The volume's available capacity read just before a mutation.
  struct CapacitySample {
    std::int64_t bytes = 0;
    Timestamp observedAt;
    friend bool operator==(const CapacitySample&, const CapacitySample&) = default;
  };

  // `volumeRootPath` absent: no containment test, the target's own folder is the root. `clock`
  // times the deadlines and must outlive the service and its unanswered actions.
  static std::shared_ptr<ActionService> make(Providers providers, std::optional<std::string> volumeRootPath,
                                             std::shared_ptr<OperationAccessContext> accessContext,
                                             Clock& clock = Clock::system());

  // Runs `request` after the actions asked before it, and posts the result to `replyQueue`, which
  // must outlive the call: `timedOut` when it was given up, `fileSystemBusy` when too many calls
  // hang elsewhere to start it.
  void perform(ActionRequest request, Executor& replyQueue, Completion completion);
  // The body: the checks, then the action. For the service's worker, or for an owner that uses
  // the service alone on a thread of its own; `control` ends it early once it was given up.
  Result performIsolated(const ActionRequest& request);
  Result performIsolated(const ActionRequest& request, const ScanIOControl& control);

  // Puts an item this service moved to the Trash back where it was, only while it is unchanged
  // and only when nothing has taken its place; in turn with the actions, like `perform`.
  void restore(TrashHandle handle, Executor& replyQueue, Completion completion);
  Result restoreIsolated(const TrashHandle& handle);
  Result restoreIsolated(const TrashHandle& handle, const ScanIOControl& control);

  // Where compressing `target` puts its archive: "<name without extension>.zip" beside it, or
  // "<name> 2.zip" up to "<name> 100.zip" when taken; `outputCollision` when all are.
  static std::expected<std::string, ActionError> compressedArchivePath(const std::string& target);

  // Accepts a target whose resolved path (every link followed) lies strictly inside the resolved
  // root, or is the root when `allowingRoot`.
  std::expected<void, ActionError> validateTargetWithinRoot(const std::string& target, bool allowingRoot) const;

  std::optional<CapacitySample> captureCapacitySample(const std::string& rootPath) const;
  // What a finished mutation freed as far as the volume shows: the capacity change since `before`,
  // or unknown with the reason it could not be observed.
  ReclaimEstimate reclaimEstimateAfterMutation(const std::optional<CapacitySample>& before,
                                               const std::string& rootPath) const;

  const std::optional<std::string>& volumeRootPath() const noexcept { return volumeRootPath_; }
  // The identity of every item this service moved to the Trash, by its path there.
  std::map<std::string, ActionTargetPrecondition> trashPreconditions() const;

  // Hooks for tests, set before the first action: called with the target just before the staging
  // rename of a Trash or delete action, and with the Trash path just before a restore's rename.
  void setBeforeDescriptorRenameHookForTesting(std::function<void(const std::string&)> hook) {
    beforeDescriptorRenameHook_ = std::move(hook);
  }
  void setBeforeUndoDescriptorRenameHookForTesting(std::function<void(const std::string&)> hook) {
    beforeUndoDescriptorRenameHook_ = std::move(hook);
  }
  // Makes a restore take the path route, as when the Trash folder cannot be opened.
  void setForceExternalTrashParentOpenFailureForTesting(bool force) { forceExternalTrashParentOpenFailure_ = force; }

 private:
  ActionService(Providers providers, std::optional<std::string> volumeRootPath,
                std::shared_ptr<OperationAccessContext> accessContext, Clock& clock);

  // An item moved into its quarantine folder and proven there to be the reviewed one.
  struct StagedItem {
    DeleteQuarantine quarantine;
    ActionTargetPrecondition precondition;
  };

  // An action waiting for its turn on the queue.
  struct QueuedAction {
    std::move_only_function<Result(const ScanIOControl& control)> body;  // holds the service
    bool reportsActivity = true;
    Executor* replyQueue = nullptr;
    Completion completion;
  };

  void enqueue(QueuedAction action);
  // On the queue: starts the first waiting action unless one is running.
  void startNextAction();
  void reportActivity(bool inProgress) const;

  // Why a change must not happen now: Read-Only Mode, or the action was given up. Each ask is
  // progress that keeps the deadline away.
  std::optional<ActionError> refusalToChange(const ScanIOControl& control) const;
  static Providers::Proceed proceedFor(const ScanIOControl& control);
  std::optional<ActionTargetPrecondition> recordedTrashPrecondition(const std::string& trashPath) const;

  Result performChecked(const ActionRequest& request, const ScanIOControl& control);
  Result moveToTrash(const ActionRequest& request, const std::optional<CapacitySample>& sample,
                     const std::string& rootPath, const ScanIOControl& control);
  Result deletePermanently(const ActionRequest& request, const std::optional<CapacitySample>& sample,
                           const std::string& rootPath, const ScanIOControl& control);
  std::expected<StagedItem, ActionError> stageItem(const ActionRequest& request, bool recoveryNamed,
                                                   const ScanIOControl& control) const;
  std::expected<std::optional<std::string>, ActionError> trashQuarantinedItem(
      const DeleteQuarantine& quarantine, const ActionTargetPrecondition& precondition,
      const ScanIOControl& control) const;
  Result restoreChecked(const TrashHandle& handle, const ScanIOControl& control);
  std::expected<void, ActionError> restoreThroughDescriptors(const FilesystemActionTarget& original,
                                                             const FilesystemActionTarget& trashed,
                                                             const ActionTargetPrecondition& recorded,
                                                             const std::string& trashPath) const;
  std::expected<void, ActionError> restoreThroughPath(const std::string& trashPath,
                                                      const FilesystemActionTarget& original,
                                                      const ActionTargetPrecondition& recorded) const;
  Result compress(const std::string& target, const ScanIOControl& control) const;

  const Providers providers_;
  const std::optional<std::string> volumeRootPath_;
  const std::shared_ptr<OperationAccessContext> accessContext_;
  Clock& clock_;
  // Written by the actions' bodies, which an abandoned action may still be running beside the next.
  mutable std::mutex trashPreconditionsMutex_;
  std::map<std::string, ActionTargetPrecondition> trashPreconditions_;
  std::function<void(const std::string&)> beforeDescriptorRenameHook_;
  std::function<void(const std::string&)> beforeUndoDescriptorRenameHook_;
  bool forceExternalTrashParentOpenFailure_ = false;
  std::deque<QueuedAction> waitingActions_;  // touched only on the queue
  bool isActionRunning_ = false;             // likewise
  SerialQueue queue_;
};

}  // namespace quorrel
