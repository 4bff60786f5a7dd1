/*
 * Reads folders through a DIR stream whose owner closes it on each way out. listDirectory opens
 * the path itself and adds each item's stat, while namesInOpenDirectory works from a descriptor
 * the caller already holds and returns names alone. A read error drops what was gathered, so no
 * partial listing is returned.
 */
#include "platform/fs/DirectoryListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

constexpr const char* kListOperation = "list the folder";

struct DirectoryCloser {
  void operator()(DIR* directory) const noexcept { ::closedir(directory); }
};

}  // namespace

std::expected<std::vector<DirectoryListingEntry>, FileError> listDirectory(const std::string& path) {
  if (hasEmbeddedNul(path)) {
    return std::unexpected(FileError::fromErrno(EINVAL, kListOperation, path));
  }
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) {
    return std::unexpected(FileError::fromErrno(errno, kListOperation, path));
  }
  const std::unique_ptr<DIR, DirectoryCloser> directory(::fdopendir(descriptor));
  // The stream owns the descriptor only once fdopendir succeeds; on failure it must be closed by
  // hand, after errno is saved, since close may change it.
  if (!directory) {
    const int error = errno;
    ::close(descriptor);
    return std::unexpected(FileError::fromErrno(error, kListOperation, path));
  }
  std::vector<DirectoryListingEntry> entries;
  for (;;) {
    // readdir returns null both at the end and on an error, and only errno tells them apart, so it
    // is cleared before each call.
    errno = 0;
    const dirent* item = ::readdir(directory.get());
    if (item == nullptr) {
      if (errno != 0) {
        return std::unexpected(FileError::fromErrno(errno, kListOperation, path));
      }
      return entries;
    }
    if (isDotOrDotDot(item->d_name)) {
      continue;
    }
    auto stat = statAt(::dirfd(directory.get()), item->d_name);
    entries.push_back({item->d_name, stat ? std::optional(*stat) : std::nullopt});
  }
}

std::expected<std::vector<std::string>, int> namesInOpenDirectory(int folderFd) {
  // closedir also closes the descriptor under the stream, so the stream gets a duplicate and
  // folderFd stays open for the caller.
  const int listingFd = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
  if (listingFd < 0) {
    return std::unexpected(errno);
  }
  const std::unique_ptr<DIR, DirectoryCloser> directory(::fdopendir(listingFd));
  if (!directory) {
    const int error = errno;
    ::close(listingFd);
    return std::unexpected(error);
  }
  std::vector<std::string> names;
  for (;;) {
    errno = 0;
    const dirent* item = ::readdir(directory.get());
    if (item == nullptr) {
      if (errno != 0) {
        return std::unexpected(errno);
      }
      return names;
    }
    if (!isDotOrDotDot(item->d_name)) {
      names.emplace_back(item->d_name);
    }
  }
}

}  // namespace quorrel
