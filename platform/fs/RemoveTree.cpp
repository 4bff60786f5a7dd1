/*
 * Deletes a tree depth first, each level working through the descriptor of its parent folder. A
 * folder's descriptor stays open while its children are removed, so nesting depth sets how many
 * are held at once.
 */
#include "platform/fs/RemoveTree.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "platform/fs/DirectoryListing.h"
#include "platform/fs/FileStat.h"

namespace quorrel {
namespace {

std::unexpected<FileError> removalError(int error, const std::string& shownPath) {
  return std::unexpected(FileError::fromErrno(error, "remove", shownPath));
}


}  // namespace

std::expected<void, FileError> removeTreeAt(int directoryFd, const std::string& name, const std::string& shownPath,
                                            const std::function<bool()>& proceed) {
  if (proceed && !proceed()) {
    return removalError(ECANCELED, shownPath);
  }
  const auto record = statAt(directoryFd, name.c_str());
  if (!record) {
    return removalError(record.error().errorNumber, shownPath);
  }
  if (record->isDirectory()) {
    // If the entry has been swapped for a link or a file since the stat, this open fails instead
    // of descending.
    const int folderFd = ::openat(directoryFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd < 0) {
      return removalError(errno, shownPath);
    }
    // All names are collected before the first removal, so deleting does not disturb the listing.
    const auto names = namesInOpenDirectory(folderFd);
    if (!names) {
      ::close(folderFd);
      return removalError(names.error(), shownPath);
    }
    for (const std::string& child : *names) {
      if (auto removed = removeTreeAt(folderFd, child, shownPath + "/" + child, proceed); !removed) {
        ::close(folderFd);
        return removed;
      }
    }
    ::close(folderFd);
  }
  // A folder must be empty by now, as AT_REMOVEDIR removes no other.
  if (::unlinkat(directoryFd, name.c_str(), record->isDirectory() ? AT_REMOVEDIR : 0) != 0) {
    return removalError(errno, shownPath);
  }
  return {};
}

}  // namespace quorrel
