#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "core/index/HardlinkID.h"
#include "platform/fs/FileError.h"

namespace quorrel {

// How sizes and hard-link identities are derived from an item's metadata.
struct FileSizePolicy {
  FileSizePolicy() = delete;

  // The bytes the item occupies on disk: st_blocks × 512.
  static std::int64_t allocatedSize(const struct stat& statBuffer) noexcept;

  // The allocated size of the item at `path` (a final symbolic link describes itself).
  static std::expected<std::int64_t, FileError> allocatedSize(const std::string& path);

  // The identity under which hard-linked copies are counted once; absent for an item with fewer
  // than two links.
  static std::optional<HardlinkID> hardlinkID(const struct stat& statBuffer) noexcept;
};

}  // namespace quorrel
