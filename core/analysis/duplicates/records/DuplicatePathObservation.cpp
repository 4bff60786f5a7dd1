/*
 * Turns a stat record into the observation that later reads are checked against. fromStat rejects
 * what cannot be compared, converts sizes and counts without overflow, and asks the residency rule
 * about the path. matchesVersion then compares two observations by the fields that reveal a
 * replaced or changed file.
 */
#include "core/analysis/duplicates/records/DuplicatePathObservation.h"

#include <limits>
#include <utility>

namespace quorrel {
namespace {

std::int64_t allocatedBytesOf(blkcnt_t blocks) noexcept {
  // 2^54 blocks of 512 bytes are 2^63 bytes, one more than the type can hold. One block fewer
  // gives 2^63 - 512, which still fits.
  constexpr blkcnt_t kFirstUnrepresentable = blkcnt_t{1} << 54;
  if (blocks < 0) {
    return 0;
  }
  return blocks < kFirstUnrepresentable ? blocks * 512 : std::numeric_limits<std::int64_t>::max();
}

}  // namespace

std::expected<DuplicatePathObservation, DuplicateFileReaderError> DuplicatePathObservation::fromStat(
    std::string path, const struct stat& status, std::optional<std::string> accessRootPath,
    const DuplicateResidencySource& residency) {
  // The type is tested before the size, so a directory is reported as notRegularFile whatever its
  // size says.
  if (!S_ISREG(status.st_mode)) {
    return std::unexpected(DuplicateFileReaderError::notRegularFile);
  }
  if (status.st_size < 0) {
    return std::unexpected(DuplicateFileReaderError::invalidLogicalSize);
  }
  DuplicatePathObservation observation;
  observation.identity = {status.st_dev, status.st_ino};
  observation.logicalBytes = status.st_size;
  observation.allocatedBytes = allocatedBytesOf(status.st_blocks);
  // Clamped rather than cast directly, because a wider count would wrap: 2^32 + 1 links would read
  // as 1.
  observation.linkCount = status.st_nlink > std::numeric_limits<std::uint32_t>::max()
                              ? std::numeric_limits<std::uint32_t>::max()
                              : static_cast<std::uint32_t>(status.st_nlink);
  observation.modificationTime = {status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
  observation.changeTime = {status.st_ctim.tv_sec, status.st_ctim.tv_nsec};
  // Needs the path, so it must run before the path is moved into the observation.
  observation.residency = duplicateFileResidency(path, status, residency);
  observation.path = std::move(path);
  observation.accessRootPath = std::move(accessRootPath);
  return observation;
}

// The change time also catches a file rewritten at the same size whose modification time was then
// set back.
bool DuplicatePathObservation::matchesVersion(const DuplicatePathObservation& other) const noexcept {
  return identity == other.identity && logicalBytes == other.logicalBytes &&
         modificationTime == other.modificationTime && changeTime == other.changeTime;
}

}  // namespace quorrel
