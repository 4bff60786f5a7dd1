/*
 * Reduces each form of item metadata to a capped allocated size or an optional hard-link identity,
 * through helpers shared by the overloads so that the cap and the link threshold stay the same.
 */
#include "core/scanner/FileSizePolicy.h"

#include "platform/fs/FileStat.h"

namespace quorrel {

std::int64_t FileSizePolicy::allocatedSize(const struct stat& statBuffer) noexcept {
  return cappedItemSize(bytesInBlocks(static_cast<std::uint64_t>(statBuffer.st_blocks)));
}

std::int64_t FileSizePolicy::allocatedSize(const FileStat& stat) noexcept {
  return cappedItemSize(stat.allocatedBytes);
}

std::expected<std::int64_t, FileError> FileSizePolicy::allocatedSize(const std::string& path) {
  const auto stat = statPath(path, FollowLinks::no);
  // The error is passed on rather than turned into 0, which would look like an empty file.
  if (!stat) {
    return std::unexpected(stat.error());
  }
  return cappedItemSize(stat->allocatedBytes);
}

std::optional<HardlinkID> FileSizePolicy::hardlinkID(const struct stat& statBuffer) noexcept {
  return linkedIdentity(statBuffer.st_nlink, statBuffer.st_dev, statBuffer.st_ino);
}

std::optional<HardlinkID> FileSizePolicy::hardlinkID(const FileStat& stat) noexcept {
  return linkedIdentity(stat.linkCount, stat.device, stat.inode);
}

}  // namespace quorrel
