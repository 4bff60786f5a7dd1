// Moving to the Trash and permanent deletion: both stage the item in a quarantine folder beside
// it, prove it is the reviewed item there, and only then hand it over; a later failure moves it
// back.
#include <cerrno>

#include "Quorrel/actions/ActionService.h"
#include "platform/fs/FilePath.h"
#include "platform/fs/FileStat.h"

namespace quorrel {
namespace trash_action_detail {
namespace {

bool isUnchangedAt(const std::string& path, const ActionTargetPrecondition& precondition) {
  const auto record = statPath(path);
  return record && precondition.matches(*record);
}

ActionError asActionError(const FileError& error) { return ActionError::underlying(error); }

}  // namespace
}  // namespace trash_action_detail

namespace {

// A removal's error names the item where the user knows it: the private folder it was staged in
// is a detail of this action.
ActionError asRemovalError(FileError error, const DeleteQuarantine& quarantine) {
  if (isPathInside(error.path, quarantine.itemPath())) {
    error.path = quarantine.originalPath() + error.path.substr(quarantine.itemPath().size());
  }
  return ActionError::underlying(error);
}

}  // namespace

using namespace trash_action_detail;

std::expected<ActionService::StagedItem, ActionError> ActionService::stageItem(const ActionRequest& request,
                                                                             bool recoveryNamed,
                                                                             const ScanIOControl& control) const {
  const std::string& target = request.target;
  const std::optional<ActionTargetPrecondition> precondition =
      request.reviewedPrecondition ? request.reviewedPrecondition : ActionTargetPrecondition::capture(target);
  if (!precondition) {
    return std::unexpected(ActionError::targetMissing(target));
  }
  if (!isUnchangedAt(target, *precondition)) {
    return std::unexpected(ActionError::targetChanged(target));
  }
  std::optional<FilesystemActionTarget> anchored;
  FileDescriptor parent;
  if (volumeRootPath_) {
    auto opened = FilesystemActionTarget::open(*volumeRootPath_, target);
    if (!opened) {
      return std::unexpected(opened.error());
    }
    if (auto verified = opened->verifyAncestors(); !verified) {
      return std::unexpected(verified.error());
    }
    // Nothing there is decided below, once the item is staged.
    if (const auto record = opened->statItem(); record && !precondition->matches(*record)) {
      return std::unexpected(ActionError::targetChanged(target));
    }
    parent = opened->takeParentDescriptor();
    anchored.emplace(std::move(*opened));
  }
  if (auto refusal = refusalToChange(control)) {
    return std::unexpected(std::move(*refusal));
  }
  if (!isUnchangedAt(target, *precondition)) {
    return std::unexpected(ActionError::targetChanged(target));
  }
  auto quarantine = DeleteQuarantine::make(target, recoveryNamed, std::move(parent));
  if (!quarantine) {
    return std::unexpected(quarantine.error());
  }
  // Before the item moves, a refusal only has to take the empty folder away again.
  const auto abandon = [&](ActionError error) {
    quarantine->removeDirectory();
    return std::unexpected(std::move(error));
  };
  const auto beside = statAt(quarantine->parentDescriptor(), quarantine->itemName().c_str());
  if (!beside || !precondition->matches(*beside)) {
    return abandon(ActionError::targetChanged(target));
  }
  if (beforeDescriptorRenameHook_) {
    beforeDescriptorRenameHook_(target);
  }
  if (anchored) {
    if (auto verified = anchored->verifyAncestors(); !verified) {
      return abandon(verified.error());
    }
  }
  if (auto refusal = refusalToChange(control)) {
    return abandon(std::move(*refusal));
  }
  if (const int error = quarantine->stageItem(); error != 0) {
    return abandon(error == ENOENT ? ActionError::targetMissing(target)
                                   : ActionError::underlying(FileError::fromErrno(error, "move aside", target)));
  }
  // Whatever was swapped in under the name before the rename is caught here and moved back.
  const auto staged = quarantine->statQuarantinedItem();
  if (!staged || !precondition->matches(*staged)) {
    const QuarantineRestoration restoration = quarantine->restoreItem(std::nullopt);
    return std::unexpected(restoration.rollbackError(target, ActionError::targetChanged(target)));
  }
  return StagedItem{std::move(*quarantine), *precondition};
}

std::expected<std::optional<std::string>, ActionError> ActionService::trashQuarantinedItem(
    const DeleteQuarantine& quarantine, const ActionTargetPrecondition& precondition,
    const ScanIOControl& control) const {
  const auto attempt = [&]() -> std::expected<std::optional<std::string>, ActionError> {
    if (auto refusal = refusalToChange(control)) {
      return std::unexpected(std::move(*refusal));
    }
    const std::string original = standardizePath(absolutePath(quarantine.originalPath()));
    auto trashed = providers_.trash(quarantine.itemPath(), original);
    if (!trashed) {
      return std::unexpected(asActionError(trashed.error()));
    }
    // Only an item that really left the quarantine folder went to the Trash.
    const auto left = quarantine.statQuarantinedItem();
    if (left || left.error().errorNumber != ENOENT) {
      return std::unexpected(
          ActionError::underlying(FileError::fromErrno(EIO, "move to the Trash", quarantine.originalPath())));
    }
    return *trashed;
  }();
  if (!attempt) {
    const QuarantineRestoration restoration = quarantine.restoreItem(precondition);
    return std::unexpected(restoration.rollbackError(quarantine.originalPath(), attempt.error()));
  }
  return attempt;
}

ActionService::Result ActionService::moveToTrash(const ActionRequest& request,
                                                 const std::optional<CapacitySample>& sample,
                                                 const std::string& rootPath, const ScanIOControl& control) {
  auto staged = stageItem(request, true, control);
  if (!staged) {
    return std::unexpected(staged.error());
  }
  const auto trashed = trashQuarantinedItem(staged->quarantine, staged->precondition, control);
  if (!trashed) {
    return std::unexpected(trashed.error());
  }
  staged->quarantine.removeDirectory();
  // Only a place that holds the very item can later be restored from.
  std::optional<std::string> resultingPath;
  if (*trashed && isUnchangedAt(**trashed, staged->precondition)) {
    const std::lock_guard lock(trashPreconditionsMutex_);
    trashPreconditions_[**trashed] = staged->precondition;
    resultingPath = **trashed;
  }
  const ReclaimEstimateReport report{request.reclaimEstimate, reclaimEstimateAfterMutation(sample, rootPath)};
  return ActionOutcome{ActionOutcome::MovedToTrash{ActionMutationOutcome{request.target, resultingPath, report}}};
}

ActionService::Result ActionService::deletePermanently(const ActionRequest& request,
                                                       const std::optional<CapacitySample>& sample,
                                                       const std::string& rootPath, const ScanIOControl& control) {
  auto staged = stageItem(request, false, control);
  if (!staged) {
    return std::unexpected(staged.error());
  }
  const DeleteQuarantine& quarantine = staged->quarantine;
  std::expected<void, ActionError> removal;
  if (auto refusal = refusalToChange(control)) {
    removal = std::unexpected(std::move(*refusal));
  } else if (auto removed = providers_.remove(quarantine.directoryDescriptor(), quarantine.itemName(),
                                              quarantine.itemPath(), proceedFor(control));
             !removed) {
    removal = std::unexpected(asRemovalError(removed.error(), quarantine));
  }
  if (!removal) {
    // What could not be removed goes back if it is still the same item; the removal's error is
    // what the user needs to see either way.
    quarantine.restoreItem(staged->precondition);
    return std::unexpected(removal.error());
  }
  quarantine.removeDirectory();
  const ReclaimEstimateReport report{request.reclaimEstimate, reclaimEstimateAfterMutation(sample, rootPath)};
  return ActionOutcome{ActionOutcome::Deleted{ActionMutationOutcome{request.target, std::nullopt, report}}};
}

}  // namespace quorrel
