#include "core/analysis/duplicates/DuplicateFileOpening.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/fs/FilePath.h"
#include "platform/fs/OpenatPath.h"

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

bool isObservedVersion(const struct stat& status, const DuplicatePathObservation& observation) {
  return S_ISREG(status.st_mode) && status.st_dev == observation.identity.deviceID &&
         status.st_ino == observation.identity.inode && status.st_size == observation.logicalBytes &&
         DuplicateFileTimestamp{status.st_mtim.tv_sec, status.st_mtim.tv_nsec} == observation.modificationTime &&
         DuplicateFileTimestamp{status.st_ctim.tv_sec, status.st_ctim.tv_nsec} == observation.changeTime;
}

}  // namespace

std::expected<FileDescriptor, DuplicateFileReaderError> openDuplicateFileBeneathRoot(
    const std::string& path, const std::string& accessRootPath) {
  auto opened = openatPath(accessRootPath, path, OpenatPathTarget::file, OpenatPathRoot::resolved);
  if (!opened) {
    return std::unexpected(opened.error().code == OpenatPathErrorCode::pathIsRoot
                               ? DuplicateFileReaderError::notRegularFile
                               : DuplicateFileReaderError::metadataUnavailable);
  }
  return std::move(*opened);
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
