/*
 * Records a finished first run as a file whose mere presence is the answer; its content is never
 * read.
 */
#include "Quorrel/app/FirstRunDetector.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs/CreateDirectories.h"
#include "platform/fs/FilePath.h"

namespace quorrel {

FirstRunDetector::FirstRunDetector(std::string_view directory)
    : markerPath_(appendPathComponent(directory, markerFileName)) {}

bool FirstRunDetector::markerExists() const {
  struct stat info {};
  // Does not follow links, so a dangling one counts as present; any failure, even a denied folder,
  // reads as absent.
  return ::lstat(markerPath_.c_str(), &info) == 0;
}

std::expected<void, FileError> FirstRunDetector::writeMarker() const {
  if (auto created = createDirectories(std::string(deletingLastPathComponent(markerPath_)), 0777); !created) {
    return created;
  }
  const int fd = ::open(markerPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) {
    // Another launch may have created it meanwhile, which is success too.
    if (errno == EEXIST) {
      return {};
    }
    return std::unexpected(FileError::fromErrno(errno, "create the first-run marker", markerPath_));
  }
  ::close(fd);
  return {};
}

}  // namespace quorrel
