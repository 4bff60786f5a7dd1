#include "core/scanner/FileSizePolicy.h"

#include "platform/fs/FileStat.h"

namespace quorrel {

std::int64_t FileSizePolicy::allocatedSize(const struct stat& statBuffer) noexcept {
  return static_cast<std::int64_t>(statBuffer.st_blocks) * 512;
}

std::expected<std::int64_t, FileError> FileSizePolicy::allocatedSize(const std::string& path) {
  const auto stat = statPath(path, FollowLinks::no);
  if (!stat) {
    return std::unexpected(stat.error());
  }
  return static_cast<std::int64_t>(stat->allocatedBytes);
}

std::optional<HardlinkID> FileSizePolicy::hardlinkID(const struct stat& statBuffer) noexcept {
  if (statBuffer.st_nlink < 2) {
    return std::nullopt;
  }
  return HardlinkID::fromStat(statBuffer);
}

}  // namespace quorrel
