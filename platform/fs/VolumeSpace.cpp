/*
 * Turns one statfs answer into byte figures. readFileSystemSpace fetches the raw counts and keeps
 * the errno of a failure; VolumeSpace::of validates and converts them without any system call;
 * readVolumeSpace joins the two and reduces either failure to none.
 */
#include "platform/fs/VolumeSpace.h"

#include <sys/vfs.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

// The product is checked against the signed result: 2^51 blocks of 4096 bytes make 2^63, one too
// many, so this answers false.
bool fitsSignedBytes(std::uint64_t blocks, std::uint64_t unit) {
  std::int64_t bytes = 0;
  return !__builtin_mul_overflow(blocks, unit, &bytes);
}

}  // namespace

std::optional<VolumeSpace> VolumeSpace::of(const VolumeBlockCounts& counts) {
  // Used and available are parts of the size, so they fit wherever the size does.
  if (counts.blocks == 0 || counts.fragmentSize == 0 || counts.freeBlocks > counts.blocks ||
      !fitsSignedBytes(counts.blocks, counts.fragmentSize)) {
    return std::nullopt;
  }
  // The cast cannot overflow: with at least one block, the unit is no larger than the product just
  // checked.
  const auto unit = static_cast<std::int64_t>(counts.fragmentSize);
  const auto used = static_cast<std::int64_t>(counts.blocks - counts.freeBlocks) * unit;
  const auto available = static_cast<std::int64_t>(std::min(counts.availableBlocks, counts.freeBlocks)) * unit;
  // For 1000 blocks of 4096 bytes, 300 free and 250 available, used is 2867200, available 1024000
  // and capacity 3891200.
  return VolumeSpace{used + available, used, available};
}

std::expected<FileSystemSpaceReading, FileError> readFileSystemSpace(const std::string& path) {
  struct statfs status {};
  if (hasEmbeddedNul(path)) {
    return std::unexpected(FileError::fromErrno(EINVAL, "read the space of", path));
  }
  if (statfs(path.c_str(), &status) != 0) {
    return std::unexpected(FileError::fromErrno(errno, "read the space of", path));
  }
  FileSystemSpaceReading reading;
  // Stops the build if the sizes ever differ, which keeps the raw copy below within bounds.
  static_assert(sizeof reading.identity == sizeof status.f_fsid);
  std::memcpy(reading.identity.data(), &status.f_fsid, sizeof reading.identity);
  reading.counts = {status.f_blocks, status.f_bfree, status.f_bavail, static_cast<std::uint64_t>(status.f_frsize)};
  return reading;
}

std::optional<VolumeSpace> readVolumeSpace(const std::string& path) {
  const auto reading = readFileSystemSpace(path);
  return reading ? VolumeSpace::of(reading->counts) : std::nullopt;
}

}  // namespace quorrel
