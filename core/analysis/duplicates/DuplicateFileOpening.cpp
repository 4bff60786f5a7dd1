#include "core/analysis/duplicates/DuplicateFileOpening.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs/FilePath.h"
#include "platform/fs/OpenatPath.h"
#include "platform/fs/RealPath.h"

namespace quorrel {
namespace {

// As openatPath opens a file: a FIFO or device in a file's place must not block the open.
constexpr int kDirectFileFlags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

std::expected<FileDescriptor, DuplicateFileReaderError> openDirectly(const std::string& path) {
  if (hasEmbeddedNul(path)) {
    return std::unexpected(DuplicateFileReaderError::metadataUnavailable);
  }
  int descriptor = -1;
  do {
    descriptor = ::open(path.c_str(), kDirectFileFlags);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) {
    return std::unexpected(DuplicateFileReaderError::metadataUnavailable);
  }
  return FileDescriptor(descriptor);
}

// Opens `path` in one call with no symbolic link followed anywhere along it (openat2 with
// RESOLVE_NO_SYMLINKS): -1 and errno ELOOP when a component is a link, ENOSYS (or EPERM under a
// seccomp filter) where the kernel offers no openat2.
int openFollowingNoLink(const std::string& path) {
  open_how how{};
  how.flags = kDirectFileFlags;
  how.resolve = RESOLVE_NO_SYMLINKS;
  long descriptor = -1;
  do {
    descriptor = syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how);
  } while (descriptor < 0 && errno == EINTR);
  return static_cast<int>(descriptor);
}

// The component-by-component walk, for kernels without openat2.
std::expected<FileDescriptor, DuplicateFileReaderError> openByComponents(const std::string& path,
                                                                         const std::string& accessRootPath) {
  auto opened = openatPath(accessRootPath, path, OpenatPathTarget::file, OpenatPathRoot::resolved);
  if (!opened) {
    return std::unexpected(opened.error().code == OpenatPathErrorCode::pathIsRoot
                               ? DuplicateFileReaderError::notRegularFile
                               : DuplicateFileReaderError::metadataUnavailable);
  }
  return std::move(*opened);
}

bool isObservedVersion(const struct stat& status, const DuplicatePathObservation& observation) {
  return S_ISREG(status.st_mode) && status.st_dev == observation.identity.deviceID &&
         status.st_ino == observation.identity.inode && status.st_size == observation.logicalBytes &&
         DuplicateFileTimestamp{status.st_mtim.tv_sec, status.st_mtim.tv_nsec} == observation.modificationTime &&
         DuplicateFileTimestamp{status.st_ctim.tv_sec, status.st_ctim.tv_nsec} == observation.changeTime;
}

}  // namespace

// One system call in the usual case, where no link lies anywhere along the path: a run opens every
// file several times, so the walk of openatPath (a realpath, an open and a close per folder) would
// cost most of the run. Only when that open meets a link is the root resolved, and the path below
// it opened again without links: the root may be reached through links, nothing below it may.
std::expected<FileDescriptor, DuplicateFileReaderError> openDuplicateFileBeneathRoot(
    const std::string& path, const std::string& accessRootPath) {
  if (hasEmbeddedNul(path) || hasEmbeddedNul(accessRootPath)) {
    return std::unexpected(DuplicateFileReaderError::metadataUnavailable);
  }
  const std::string standardRoot = standardizePath(absolutePath(accessRootPath));
  const std::string standardPath = standardizePath(absolutePath(path));
  if (!isPathInside(standardPath, standardRoot)) {
    return std::unexpected(DuplicateFileReaderError::metadataUnavailable);
  }
  if (standardPath == standardRoot) {
    return std::unexpected(DuplicateFileReaderError::notRegularFile);
  }
  int descriptor = openFollowingNoLink(standardPath);
  if (descriptor < 0 && (errno == ENOSYS || errno == EPERM)) {
    return openByComponents(path, accessRootPath);
  }
  if (descriptor < 0 && errno == ELOOP) {
    const auto resolvedRoot = resolveRealPath(standardRoot);
    if (!resolvedRoot) {
      return std::unexpected(DuplicateFileReaderError::metadataUnavailable);
    }
    const std::string_view below =
        std::string_view(standardPath).substr(standardRoot == "/" ? 0 : standardRoot.size());
    descriptor = openFollowingNoLink((*resolvedRoot == "/" ? std::string() : *resolvedRoot) + std::string(below));
  }
  if (descriptor < 0) {
    return std::unexpected(DuplicateFileReaderError::metadataUnavailable);
  }
  return FileDescriptor(descriptor);
}

std::expected<FileDescriptor, DuplicateFileReaderError> openVerifiedDuplicateDescriptor(
    const DuplicatePathObservation& observation) {
  auto opened = observation.accessRootPath ? openDuplicateFileBeneathRoot(observation.path, *observation.accessRootPath)
                                           : openDirectly(observation.path);
  if (!opened) {
    return std::unexpected(opened.error());
  }
  struct stat status {};
  if (fstat(opened->get(), &status) != 0 || !isObservedVersion(status, observation)) {
    return std::unexpected(DuplicateFileReaderError::metadataUnavailable);
  }
  return std::move(*opened);
}

}  // namespace quorrel
