#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/actions/ActionError.h"
#include "platform/fs/FileDescriptor.h"
#include "platform/fs/FileStat.h"

namespace quorrel {

// An item inside the scan root reached through directory descriptors: the root is opened, then
// each folder down to the item's parent one name at a time, never following a symbolic link, and
// the identity of each folder on the way is kept. Renames happen relative to the held parent, so
// a rename of a folder above it cannot redirect them, and `verifyAncestors` tells whether the
// named path still leads through the same folders. The item itself is never opened: an item that
// is a link is handled as the link. Move-only; one owner, one thread.
class FilesystemActionTarget {
 public:
  struct Ancestor {
    std::string name;
    FileStat identity;  // as it was when opened
  };

  // The parent of `targetPath` beneath `rootPath`. `targetIsScanRoot` for the root itself (also
  // with a trailing "/"); `pathOutsideRoot` for a path outside the root and for any failure of
  // the walk, whatever its cause: a folder on the way that cannot be opened as a folder (a link,
  // gone) means the item can no longer be proven to lie inside the root.
  static std::expected<FilesystemActionTarget, ActionError> open(std::string_view rootPath,
                                                                 const std::string& targetPath);
  // An item outside any scan root (in the Trash): its parent is opened by path, links followed.
  // `targetMissing` when it cannot be opened.
  static std::expected<FilesystemActionTarget, ActionError> openExternal(const std::string& path);

  // Walks the recorded names again from the root and compares each folder's device and inode;
  // a folder replaced or moved away gives `pathOutsideRoot`. Changed contents do not count.
  std::expected<void, ActionError> verifyAncestors() const;

  // The item's record in the held parent, without following a link; none when it is not there.
  std::optional<FileStat> statItem() const;

  // Exclusive renames into this target's place (never replacing an item there); 0 or the errno.
  int renameExclusivelyFrom(const std::string& absolutePath) const;
  int renameExclusivelyFrom(const FilesystemActionTarget& source) const;

  // Hands the parent's descriptor to a new owner; the target keeps only its root afterwards.
  FileDescriptor takeParentDescriptor() noexcept { return std::move(parentDescriptor_); }

  const std::string& targetPath() const noexcept { return targetPath_; }
  const std::string& rootPath() const noexcept { return rootPath_; }
  const std::string& itemName() const noexcept { return itemName_; }
  const std::vector<Ancestor>& ancestors() const noexcept { return ancestors_; }
  int rootDescriptor() const noexcept { return rootDescriptor_.get(); }
  int parentDescriptor() const noexcept { return parentDescriptor_.get(); }

 private:
  FilesystemActionTarget(std::string targetPath, std::string rootPath, std::string itemName);

  std::string targetPath_;  // as the caller named it
  std::string rootPath_;    // standardised; for an external target, the item's parent
  std::string itemName_;
  // Declared root first, so the parent is closed before the root.
  FileDescriptor rootDescriptor_;
  FileDescriptor parentDescriptor_;
  std::vector<Ancestor> ancestors_;  // every folder below the root down to the parent, in order
};

}  // namespace quorrel
