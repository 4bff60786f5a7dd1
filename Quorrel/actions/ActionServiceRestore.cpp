// Undo of a move to the Trash: only items this service trashed and recorded, only while they are
// unchanged, and only into a place that is still free.
#include <cerrno>

#include "Quorrel/actions/ActionService.h"
#include "platform/fs/FileStat.h"
#include "platform/trash/FreedesktopTrash.h"

namespace quorrel {
namespace restore_detail {
namespace {

// False both when the item is gone and when another has taken its path; callers report either as
// changed.
bool isUnchangedInTrash(const std::string& path, const ActionTargetPrecondition& recorded) {
  const auto record = statPath(path);
  return record && recorded.matches(*record);
}

// Called only after a failed rename. It looks at the destination again: if something is there now,
// the caller hears that the place is occupied, whatever the error number was; otherwise the number
// itself is passed on.
ActionError renameFailure(int error, const FilesystemActionTarget& original) {
  if (original.statItem()) {
    return ActionError::destinationOccupied(original.targetPath());
  }
  return ActionError::underlying(FileError::fromErrno(error, "restore from the Trash to", original.targetPath()));
}

}  // namespace
}  // namespace restore_detail

using namespace restore_detail;

// Holds one lease around the whole restore, released in one place however `restoreChecked`
// returns.
ActionService::Result ActionService::restoreIsolated(const TrashHandle& handle, const ScanIOControl& control) {
  const std::unique_ptr<SecurityScopeAccessLease> lease = accessContext_->acquireLease();
  if (!lease) {
    return std::unexpected(ActionError::of(ActionErrorCode::operationAccessUnavailable));
  }
  Result result = restoreChecked(handle, control);
  lease->release();
  return result;
}

ActionService::Result ActionService::restoreChecked(const TrashHandle& handle, const ScanIOControl& control) {
  const std::string& trashPath = handle.trashPath;
  if (auto refusal = refusalToChange(control)) {
    return std::unexpected(std::move(*refusal));
  }
  const std::optional<ActionTargetPrecondition> found = recordedTrashPrecondition(trashPath);
  if (!found) {
    // Something there whose identity was never recorded is not ours to move.
    return std::unexpected(ActionTargetPrecondition::capture(trashPath) ? ActionError::targetChanged(trashPath)
                                                                        : ActionError::targetMissing(trashPath));
  }
  const ActionTargetPrecondition recorded = *found;
  if (!isUnchangedInTrash(trashPath, recorded)) {
    return std::unexpected(ActionError::targetChanged(trashPath));
  }
  // The original place is opened from the scan root, so a service made without one refuses here,
  // before anything is moved.
  if (!volumeRootPath_) {
    return std::unexpected(ActionError::of(ActionErrorCode::safeRootRequired));
  }
  const auto original = FilesystemActionTarget::open(*volumeRootPath_, handle.originalPath);
  if (!original) {
    return std::unexpected(original.error());
  }
  // An early answer for the common case. Both routes below look again, since the place can be
  // taken in the meantime.
  if (original->statItem()) {
    return std::unexpected(ActionError::destinationOccupied(handle.originalPath));
  }
  // The last time `control` is asked: neither route receives it. If opening the original place
  // hung until the action was given up, the restore ends here with the item still in the Trash.
  if (auto refusal = refusalToChange(control)) {
    return std::unexpected(std::move(*refusal));
  }
  // Stays empty when the Trash folder cannot be opened. That is not an error; it selects the route
  // by path.
  std::optional<FilesystemActionTarget> trashed;
  if (!forceExternalTrashParentOpenFailure_) {
    if (auto opened = FilesystemActionTarget::openExternal(trashPath)) {
      trashed.emplace(std::move(*opened));
    }
  }
  const auto moved = trashed ? restoreThroughDescriptors(*original, *trashed, recorded, trashPath)
                             : restoreThroughPath(trashPath, *original, recorded);
  if (!moved) {
    return std::unexpected(moved.error());
  }
  {
    // Erased only after the move succeeded, so a failed restore keeps its record and can be tried
    // again. Once it is gone, a second restore with the same handle is refused as missing, or as
    // changed if something else is at that path.
    const std::lock_guard lock(trashPreconditionsMutex_);
    trashPreconditions_.erase(trashPath);
  }
  FreedesktopTrash::forgetTrashedItem(trashPath);
  return ActionOutcome{ActionOutcome::Restored{trashPath, handle.originalPath}};
}

// The preferred route, with both ends held as opened targets. The ancestors of each are verified
// before anything else, and nothing has moved until the rename, so every earlier return leaves the
// item in the Trash.
std::expected<void, ActionError> ActionService::restoreThroughDescriptors(const FilesystemActionTarget& original,
                                                                          const FilesystemActionTarget& trashed,
                                                                          const ActionTargetPrecondition& recorded,
                                                                          const std::string& trashPath) const {
  if (auto verified = trashed.verifyAncestors(); !verified) {
    return verified;
  }
  if (auto verified = original.verifyAncestors(); !verified) {
    return verified;
  }
  if (original.statItem()) {
    return std::unexpected(ActionError::destinationOccupied(original.targetPath()));
  }
  if (beforeUndoDescriptorRenameHook_) {
    beforeUndoDescriptorRenameHook_(trashPath);
  }
  // The identity is read after the hook and directly before the rename, so an item swapped in at
  // the hook is refused.
  const auto record = trashed.statItem();
  if (!record || !recorded.matches(*record)) {
    return std::unexpected(ActionError::targetChanged(trashed.targetPath()));
  }
  // Returns 0 or an error number. The exclusive form does not replace an item that appeared at the
  // destination after the check above.
  if (const int error = original.renameExclusivelyFrom(trashed); error != 0) {
    return std::unexpected(renameFailure(error, original));
  }
  return {};
}

// Used when the Trash side could not be opened. Only the original's ancestors can be verified; the
// source is named by its path, which is why the identity is compared both before and after the
// rename.
std::expected<void, ActionError> ActionService::restoreThroughPath(const std::string& trashPath,
                                                                   const FilesystemActionTarget& original,
                                                                   const ActionTargetPrecondition& recorded) const {
  if (auto verified = original.verifyAncestors(); !verified) {
    return verified;
  }
  if (original.statItem()) {
    return std::unexpected(ActionError::destinationOccupied(original.targetPath()));
  }
  if (beforeUndoDescriptorRenameHook_) {
    beforeUndoDescriptorRenameHook_(trashPath);
  }
  if (!isUnchangedInTrash(trashPath, recorded)) {
    return std::unexpected(ActionError::targetChanged(trashPath));
  }
  if (const int error = original.renameExclusivelyFrom(trashPath); error != 0) {
    return std::unexpected(renameFailure(error, original));
  }
  // The item is back already; a different one arriving under the path is reported, not undone.
  const auto arrived = original.statItem();
  // Returning an error here makes `restoreChecked` stop before it erases the record, although the
  // rename has already happened.
  if (!arrived || !recorded.matches(*arrived)) {
    return std::unexpected(ActionError::targetChanged(original.targetPath()));
  }
  return {};
}

}  // namespace quorrel
