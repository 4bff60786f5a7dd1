#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "core/index/tree/HardlinkID.h"
#include "core/scanner/KeptStat.h"
#include "platform/fs/FileError.h"
#include "platform/fs/FileStat.h"

namespace quorrel {

// How sizes and hard-link identities are derived from an item's metadata.
struct FileSizePolicy {
  FileSizePolicy() = delete;

  // The most one item is counted with: 8 PiB, far above any real file. A file system that reports
  // more (a broken or hostile FUSE or network server) is believed up to it, so a single item can
  // never overflow the sizes it is added to.
  static constexpr std::int64_t maximumItemSize = std::int64_t{1} << 53;

  // The bytes the item occupies on disk: st_blocks × 512, at most maximumItemSize.
  static std::int64_t allocatedSize(const struct stat& statBuffer) noexcept;
  static std::int64_t allocatedSize(const FileStat& stat) noexcept;
  // Inline: a scan's producer asks it for every entry.
  static std::int64_t allocatedSize(const KeptStat& stat) noexcept { return cappedItemSize(stat.allocatedBytes()); }

  // The allocated size of the item at `path` (a final symbolic link describes itself), at most
  // maximumItemSize.
  static std::expected<std::int64_t, FileError> allocatedSize(const std::string& path);

  // The identity under which hard-linked copies are counted once; absent for an item with fewer
  // than two links.
  static std::optional<HardlinkID> hardlinkID(const struct stat& statBuffer) noexcept;
  static std::optional<HardlinkID> hardlinkID(const FileStat& stat) noexcept;
  static std::optional<HardlinkID> hardlinkID(const KeptStat& stat) noexcept {
    return linkedIdentity(stat.linkCount, stat.device, stat.inode);
  }

 private:
  static std::int64_t cappedItemSize(std::uint64_t bytes) noexcept {
    return static_cast<std::int64_t>(std::min<std::uint64_t>(bytes, maximumItemSize));
  }
  static std::optional<HardlinkID> linkedIdentity(std::uint64_t linkCount, std::uint64_t device,
                                                  std::uint64_t inode) noexcept {
    return linkCount < 2 ? std::nullopt : std::optional(HardlinkID{device, inode});
  }
};

}  // namespace quorrel
