#pragma once

#include <expected>
#include <optional>
#include <string>

#include "Quorrel/actions/ActionError.h"
#include "Quorrel/actions/ActionTargetPrecondition.h"
#include "Quorrel/actions/QuarantineRestoration.h"
#include "platform/fs/FileDescriptor.h"
#include "platform/fs/FileStat.h"

namespace quorrel {

// A new, private folder beside an item, into which the item is renamed before it is trashed or
// removed, so that it can be checked once more where no one else can reach it, and moved back out
// if a later step fails. Everything happens relative to the held descriptors of the item's parent
// and of the folder. Owns both descriptors; move-only.
class DeleteQuarantine {
 public:
  // Makes the folder (mode 0700) in the parent of `targetPath`: "Quorrel Recovery <UUID>" when
  // `recoveryNamed` (visible, for a move to the Trash), else ".quorrel-delete-<UUID>" (hidden,
  // for a deletion). `parent` is the parent's descriptor, taken over; when it is not open the
  // parent is opened by path without following a final link. On failure nothing is left behind
  // and the error is `underlying` with the system's errno.
  static std::expected<DeleteQuarantine, ActionError> make(const std::string& targetPath, bool recoveryNamed,
                                                           FileDescriptor parent);

  // Renames the item from its parent into the folder under its own name; 0 or the errno.
  int stageItem() const;
  // The record of the item's name inside the folder, without following a link.
  std::expected<FileStat, FileError> statQuarantinedItem() const;

  // Moves the item back into its parent, exclusively: under its own name if free, else under a
  // recovery name. With `expected`, only that same item is moved. Always ends by removing the
  // folder when it is empty. Never fails; the result says where the item is.
  QuarantineRestoration restoreItem(const std::optional<ActionTargetPrecondition>& expected) const;
  // Removes the folder if it is still the one made here and is empty; silent on any failure.
  void removeDirectory() const;

  const std::string& originalPath() const noexcept { return originalPath_; }
  const std::string& originalParentPath() const noexcept { return originalParentPath_; }
  const std::string& directoryPath() const noexcept { return directoryPath_; }
  const std::string& itemPath() const noexcept { return itemPath_; }
  const std::string& directoryName() const noexcept { return directoryName_; }
  const std::string& itemName() const noexcept { return itemName_; }
  int parentDescriptor() const noexcept { return parentDescriptor_.get(); }
  int directoryDescriptor() const noexcept { return directoryDescriptor_.get(); }

 private:
  DeleteQuarantine() = default;

  std::optional<QuarantineRestoration> checkQuarantinedItem(const std::optional<ActionTargetPrecondition>& expected,
                                                             const std::string& currentDirectory,
                                                             const std::string& currentParent) const;
  QuarantineRestoration moveBack(const std::optional<ActionTargetPrecondition>& expected) const;
  std::string currentParentPath() const;

  std::string originalPath_;        // the target as requested
  std::string originalParentPath_;  // where the parent descriptor lay at creation
  std::string directoryPath_;
  std::string itemPath_;  // the item's path inside the folder
  std::string directoryName_;
  std::string itemName_;
  FileDescriptor parentDescriptor_;
  FileDescriptor directoryDescriptor_;
};

// The name under which an item comes back when its own name was taken meanwhile: "Recovered ",
// `uuid`, " - " and the name, cut from its start to at most 160 bytes so that its end (with the
// extension) stays. A UTF-8 name is cut between characters; any other between bytes.
std::string recoveryItemName(const std::string& itemName, const std::string& uuid);

}  // namespace quorrel
