#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "platform/fs/FileError.h"

namespace quorrel {

// The block counts of one statfs answer, in units of `fragmentSize` (f_frsize).
struct VolumeBlockCounts {
  std::uint64_t blocks = 0;           // f_blocks: the file system's size
  std::uint64_t freeBlocks = 0;       // f_bfree: free, the blocks reserved for root included
  std::uint64_t availableBlocks = 0;  // f_bavail: free to an unprivileged user
  std::uint64_t fragmentSize = 0;

  friend bool operator==(const VolumeBlockCounts&, const VolumeBlockCounts&) = default;
};

// A volume's space as df counts it. Used is what files and metadata take, (blocks − free) × unit;
// available is the room an ordinary user still has. The blocks a file system keeps back for root
// are neither: capacity is used + available, so that capacity − available is always used, and a
// disk with a large reserve shows no phantom use.
struct VolumeSpace {
  std::int64_t capacityBytes = 0;
  std::int64_t usedBytes = 0;
  std::int64_t availableBytes = 0;

  // None when the counts describe no space (no blocks, no unit), contradict themselves (more
  // free blocks than blocks) or overflow a signed 64-bit count. More available than free, which
  // no file system means, is taken as free.
  static std::optional<VolumeSpace> of(const VolumeBlockCounts& counts);

  friend bool operator==(const VolumeSpace&, const VolumeSpace&) = default;
};

// One statfs answer for the file system holding `path` (a final link followed): its identity
// (both words of f_fsid) and its block counts.
struct FileSystemSpaceReading {
  std::array<int, 2> identity{};
  VolumeBlockCounts counts;

  friend bool operator==(const FileSystemSpaceReading&, const FileSystemSpaceReading&) = default;
};
std::expected<FileSystemSpaceReading, FileError> readFileSystemSpace(const std::string& path);

// The space of the volume holding `path`; none when statfs fails or its figures are unusable.
std::optional<VolumeSpace> readVolumeSpace(const std::string& path);

}  // namespace quorrel
