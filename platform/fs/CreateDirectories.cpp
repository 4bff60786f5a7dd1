/*
 * Climbs by recursion until it meets an existing folder, the root or an empty path, then makes the
 * missing folders on the way back down.
 */
#include "platform/fs/CreateDirectories.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/fs/FilePath.h"

namespace quorrel {

std::expected<void, FileError> createDirectories(const std::string& directory, mode_t mode) {
  if (directory.empty() || directory == "/") {
    return {};
  }
  struct stat info {};
  if (::stat(directory.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      return {};
    }
    return std::unexpected(FileError::fromErrno(ENOTDIR, "create the folder", directory));
  }
  if (auto parent = createDirectories(std::string(deletingLastPathComponent(directory)), mode); !parent) {
    return parent;
  }
  // Something else may have created the folder since the stat above, so EEXIST is accepted.
  if (::mkdir(directory.c_str(), mode) != 0 && errno != EEXIST) {
    return std::unexpected(FileError::fromErrno(errno, "create the folder", directory));
  }
  return {};
}

}  // namespace quorrel
