#include "core/scanner/FileSizePolicy.h"

#include <algorithm>

#include "platform/fs/FileStat.h"

namespace quorrel {
namespace {

std::int64_t cappedItemSize(std::uint64_t bytes) noexcept {
  return static_cast<std::int64_t>(std::min<std::uint64_t>(bytes, FileSizePolicy::maximumItemSize));
}

}  // namespace

std::int64_t FileSizePolicy::allocatedSize(const struct stat& statBuffer) noexcept {
  return cappedItemSize(bytesInBlocks(static_cast<std::uint64_t>(statBuffer.st_blocks)));
}

std::int64_t FileSizePolicy::allocatedSize(const FileStat& stat) noexcept {
  return cappedItemSize(stat.allocatedBytes);
}

std::expected<std::int64_t, FileError> FileSizePolicy::allocatedSize(const std::string& path) {
  const auto stat = statPath(path, FollowLinks::no);
  if (!stat) {
    return std::unexpected(stat.error());
  }
  return cappedItemSize(stat->allocatedBytes);
}

std::optional<HardlinkID> FileSizePolicy::hardlinkID(const struct stat& statBuffer) noexcept {
  if (statBuffer.st_nlink < 2) {
    return std::nullopt;
  }
  return HardlinkID::fromStat(statBuffer);
}

std::optional<HardlinkID> FileSizePolicy::hardlinkID(const FileStat& stat) noexcept {
  if (stat.linkCount < 2) {
    return std::nullopt;
  }
  return HardlinkID{stat.device, stat.inode};
}

}  // namespace quorrel
