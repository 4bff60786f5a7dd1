/*
 * Resolves paths in two strengths: resolveRealPath canonicalises the whole path, while
 * followingFinalLinks reads one link at a time and rewrites only what the last component points
 * to. Both refuse an embedded NUL, at which the C calls would cut the path short.
 */
#include "platform/fs/RealPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "platform/fs/FilePath.h"

namespace quorrel {

std::expected<std::string, FileError> resolveRealPath(const std::string& path) {
  constexpr const char* kOperation = "resolve the real path of";
  if (hasEmbeddedNul(path)) {
    return std::unexpected(FileError::fromErrno(EINVAL, kOperation, path));
  }
  // Given a null buffer, realpath allocates the result with malloc, hence the free deleter.
  const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) {
    return std::unexpected(FileError::fromErrno(errno, kOperation, path));
  }
  return std::string(resolved.get());
}

std::expected<std::string, FileError> followingFinalLinks(const std::string& path) {
  constexpr const char* kOperation = "follow the links of";
  constexpr int kMaximumLinks = 40;  // the kernel's own limit for one lookup
  if (hasEmbeddedNul(path)) {
    return std::unexpected(FileError::fromErrno(EINVAL, kOperation, path));
  }
  std::string current = path;
  for (int followed = 0;; ++followed) {
    struct stat status {};
    // A failed lstat is a normal end, not an error, which is how a missing file or dangling target
    // is returned.
    if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
      return current;
    }
    // Tested only once another link is found, so a chain of exactly 40 links still succeeds.
    if (followed == kMaximumLinks) {
      return std::unexpected(FileError::fromErrno(ELOOP, kOperation, path));
    }
    std::string target(PATH_MAX, '\0');  // no link's target is longer
    const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
    // readlink truncates silently, so a completely filled buffer is treated as a target too long.
    if (length < 0 || static_cast<std::size_t>(length) == target.size()) {
      return std::unexpected(FileError::fromErrno(length < 0 ? errno : ENAMETOOLONG, kOperation, path));
    }
    target.resize(static_cast<std::size_t>(length));
    current = target.starts_with('/') ? std::move(target)
                                      : appendPathComponent(deletingLastPathComponent(current), target);
  }
}

}  // namespace quorrel
