/*
 * Asks the file system for the next run of data and falls back to the file's size where it cannot
 * answer. Both ways give nothing when the offset is at or past the end.
 */
#include "platform/fs/DataRegion.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quorrel {
namespace {

constexpr const char* kDataRegionOperation = "find the data regions of";

// Without hole support the rest of the file from `offset` is one region.
std::expected<std::optional<DataRegion>, FileError> wholeFileFrom(int descriptor, std::int64_t offset,
                                                                  const std::string& shownPath) {
  struct stat status {};
  if (fstat(descriptor, &status) != 0) {
    return std::unexpected(FileError::fromErrno(errno, kDataRegionOperation, shownPath));
  }
  if (offset >= status.st_size) {
    return std::nullopt;
  }
  return DataRegion{offset, status.st_size};
}

}  // namespace

std::expected<std::optional<DataRegion>, FileError> nextDataRegion(int descriptor, std::int64_t offset,
                                                                   const std::string& shownPath) {
  if (offset < 0) {
    return std::unexpected(FileError::fromErrno(EINVAL, kDataRegionOperation, shownPath));
  }
  const off_t data = lseek(descriptor, offset, SEEK_DATA);
  if (data < 0) {
    const int error = errno;
    // ENXIO is lseek's way of saying that no data lies at or after the offset, so it is an answer
    // rather than a failure.
    if (error == ENXIO) {
      return std::nullopt;
    }
    if (error == EINVAL || error == EOPNOTSUPP) {
      return wholeFileFrom(descriptor, offset, shownPath);
    }
    return std::unexpected(FileError::fromErrno(error, kDataRegionOperation, shownPath));
  }
  // The search starts from the data found, because an offset inside a hole would be returned as
  // the hole itself. The end of a file counts as a hole, so a file without any yields its size.
  const off_t hole = lseek(descriptor, data, SEEK_HOLE);
  if (hole < 0) {
    return std::unexpected(FileError::fromErrno(errno, kDataRegionOperation, shownPath));
  }
  return DataRegion{data, hole};
}

}  // namespace quorrel
