/*
 * Fills a FileStat from either of two kernel records: a statx buffer fetched here, or a struct
 * stat that the caller already holds. Lookups by path and by directory entry share one helper,
 * which turns a failed call into a FileError with its errno. Both conversions saturate block
 * counts and clamp times in the same way.
 */
#include "platform/fs/FileStat.h"

#include <fcntl.h>
#include <sys/sysmacros.h>

#include <cerrno>

#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

constexpr const char* kStatOperation = "read information about";

FileStat fromStatx(const struct statx& buffer) noexcept {
  FileStat result;
  result.size = buffer.stx_size;
  result.allocatedBytes = bytesInBlocks(buffer.stx_blocks);
  result.modificationTime = FileStat::timestampFrom(buffer.stx_mtime.tv_sec, buffer.stx_mtime.tv_nsec);
  result.accessTime = FileStat::timestampFrom(buffer.stx_atime.tv_sec, buffer.stx_atime.tv_nsec);
  // The mask says which fields were filled in. Without this test a missing birth time would show
  // as the start of 1970.
  if ((buffer.stx_mask & STATX_BTIME) != 0) {
    result.birthTime = FileStat::timestampFrom(buffer.stx_btime.tv_sec, buffer.stx_btime.tv_nsec);
  }
  // statx reports the two halves apart; joined, they compare with st_dev and with
  // MountInfo::device.
  result.device = makedev(buffer.stx_dev_major, buffer.stx_dev_minor);
  result.inode = buffer.stx_ino;
  result.mode = buffer.stx_mode;
  result.linkCount = buffer.stx_nlink;
  result.uid = buffer.stx_uid;
  result.gid = buffer.stx_gid;
  return result;
}

std::expected<FileStat, FileError> statxAt(int directoryFd, const char* name, int flags, const char* errorPath) {
  struct statx buffer {};
  if (statx(directoryFd, name, flags | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &buffer) != 0) {
    return std::unexpected(FileError::fromErrno(errno, kStatOperation, errorPath));
  }
  return fromStatx(buffer);
}

}  // namespace

FileStat FileStat::fromStat(const struct stat& statBuffer) noexcept {
  FileStat result;
  result.size = static_cast<std::uint64_t>(statBuffer.st_size);
  // 8 blocks give 4096 bytes. A count of -1 turns into the largest unsigned value and saturates.
  result.allocatedBytes = bytesInBlocks(static_cast<std::uint64_t>(statBuffer.st_blocks));
  result.modificationTime = timestampFrom(statBuffer.st_mtim.tv_sec, statBuffer.st_mtim.tv_nsec);
  result.accessTime = timestampFrom(statBuffer.st_atim.tv_sec, statBuffer.st_atim.tv_nsec);
  result.device = statBuffer.st_dev;
  result.inode = statBuffer.st_ino;
  result.mode = statBuffer.st_mode;
  result.linkCount = statBuffer.st_nlink;
  result.uid = statBuffer.st_uid;
  result.gid = statBuffer.st_gid;
  return result;
}

std::expected<FileStat, FileError> statPath(const std::string& path, FollowLinks follow) {
  // No system call is made in this case; the EINVAL is supplied here.
  if (hasEmbeddedNul(path)) {
    return std::unexpected(FileError::fromErrno(EINVAL, kStatOperation, path));
  }
  const int flags = follow == FollowLinks::no ? AT_SYMLINK_NOFOLLOW : 0;
  return statxAt(AT_FDCWD, path.c_str(), flags, path.c_str());
}

// The kernel ignores the directory when `name` is absolute, so pass the name of an entry.
std::expected<FileStat, FileError> statAt(int directoryFd, const char* name) {
  return statxAt(directoryFd, name, AT_SYMLINK_NOFOLLOW, name);
}

}  // namespace quorrel
