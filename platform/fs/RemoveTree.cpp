#include "platform/fs/RemoveTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "platform/fs/FileStat.h"

namespace quorrel {
namespace {

std::unexpected<FileError> removalError(int error, const std::string& shownPath) {
  return std::unexpected(FileError::fromErrno(error, "remove", shownPath));
}

// The names in a folder, read before any is removed so that removing does not disturb the listing.
std::expected<std::vector<std::string>, int> childNames(int folderFd) {
  const int listingFd = ::dup(folderFd);
  if (listingFd < 0) {
    return std::unexpected(errno);
  }
  DIR* listing = ::fdopendir(listingFd);
  if (listing == nullptr) {
    const int error = errno;
    ::close(listingFd);
    return std::unexpected(error);
  }
  std::vector<std::string> names;
  errno = 0;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") {
      names.emplace_back(name);
    }
  }
  const int error = errno;
  ::closedir(listing);
  if (error != 0) {
    return std::unexpected(error);
  }
  return names;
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
    const int folderFd = ::openat(directoryFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd < 0) {
      return removalError(errno, shownPath);
    }
    const auto names = childNames(folderFd);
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
  if (::unlinkat(directoryFd, name.c_str(), record->isDirectory() ? AT_REMOVEDIR : 0) != 0) {
    return removalError(errno, shownPath);
  }
  return {};
}

}  // namespace quorrel
