/*
 * Lists where a file's data lies on its device, as block-aligned extents. The extents method opens
 * a verified descriptor, steps from one data region to the next, and hands each region, cut to the
 * observed size, to mapRegion, which asks for one contiguous run after another and widens it with
 * duplicateExtentInBlocks. An error or cancellation at any step drops the extents gathered so far,
 * so a caller gets the whole list or none.
 */
#include "core/analysis/duplicates/LocalDuplicateExtentReader.h"

#include <algorithm>
#include <limits>

#include "core/analysis/duplicates/DuplicateFileOpening.h"
#include "platform/fs/DataRegion.h"
#include "platform/fs/PhysicalMapping.h"
#include "platform/fs/VolumeProperties.h"

namespace quorrel {
namespace {

constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
// The floor for a reported block size, which also keeps a reported 0 from becoming the divisor in
// duplicateExtentInBlocks.
constexpr std::int64_t kSmallestBlock = 512;

using Extents = std::vector<DuplicatePhysicalExtent>;

// Appends the extents of the data bytes [start, end) of the file.
std::expected<void, DuplicateFileReaderError> mapRegion(int descriptor, std::int64_t start, std::int64_t end,
                                                        std::uint64_t deviceID, std::int64_t block,
                                                        const std::function<bool()>& isCancelled, Extents& extents) {
  std::int64_t position = start;
  while (position < end) {
    if (duplicateReadCancelled(isCancelled)) {
      return std::unexpected(DuplicateFileReaderError::cancelled);
    }
    const auto mapping = physicalMapping(descriptor, position, end - position);
    // A run of less than one byte would leave position where it is and the loop without an end; a
    // negative device offset would round the wrong way.
    if (!mapping || mapping->deviceOffset < 0 || mapping->contiguousBytes < 1) {
      return std::unexpected(DuplicateFileReaderError::metadataUnavailable);
    }
    // The run may reach beyond the bytes asked for, so it is trimmed to the region.
    const std::int64_t take = std::min(end - position, mapping->contiguousBytes);
    extents.push_back(duplicateExtentInBlocks(deviceID, mapping->deviceOffset, take, block));
    position += take;
  }
  return {};
}

}  // namespace

DuplicatePhysicalExtent duplicateExtentInBlocks(std::uint64_t deviceID, std::int64_t deviceOffset, std::int64_t bytes,
                                                std::int64_t blockSize) {
  const std::int64_t start = deviceOffset - deviceOffset % blockSize;
  std::int64_t end = 0;
  std::int64_t roundedEnd = 0;
  // The outer remainder keeps an end already on a boundary in place: 4096 bytes at 8192 end at
  // 12288, where the inner part gives 4096 and the outer one 0. blockSize must be positive.
  const bool overflows = __builtin_add_overflow(deviceOffset, bytes, &end) ||
                         __builtin_add_overflow(end, (blockSize - end % blockSize) % blockSize, &roundedEnd);
  const std::int64_t length = overflows ? kLargest - start : roundedEnd - start;
  return {deviceID, start, std::max<std::int64_t>(length, 0)};
}

std::expected<Extents, DuplicateFileReaderError> LocalDuplicateExtentReader::extents(
    const DuplicatePathObservation& observation, const std::function<bool()>& isCancelled) const {
  if (duplicateReadCancelled(isCancelled)) {
    return std::unexpected(DuplicateFileReaderError::cancelled);
  }
  // Nothing allocated means no device bytes to report, so the file is not even opened.
  if (observation.allocatedBytes == 0) {
    return Extents{};
  }
  auto descriptor = openVerifiedDuplicateDescriptor(observation);
  if (!descriptor) {
    return std::unexpected(descriptor.error());
  }
  const auto blockSize = fundamentalBlockSize(descriptor->get(), observation.path);
  if (!blockSize) {
    return std::unexpected(DuplicateFileReaderError::metadataUnavailable);
  }
  // Clamped while still unsigned, so the cast to a signed value cannot turn negative.
  const auto block = static_cast<std::int64_t>(std::clamp<std::uint64_t>(*blockSize, kSmallestBlock, kLargest));
  const std::int64_t size = observation.logicalBytes;
  Extents extents;
  std::int64_t offset = 0;
  while (offset < size) {
    if (duplicateReadCancelled(isCancelled)) {
      return std::unexpected(DuplicateFileReaderError::cancelled);
    }
    const auto region = nextDataRegion(descriptor->get(), offset, observation.path);
    if (!region) {
      return std::unexpected(DuplicateFileReaderError::metadataUnavailable);
    }
    // No data from `offset` on: the rest of the file is a hole and the list is finished.
    if (!*region) {
      break;
    }
    if ((*region)->holeStart < (*region)->start) {
      return std::unexpected(DuplicateFileReaderError::metadataUnavailable);
    }
    const std::int64_t end = std::min(size, (*region)->holeStart);
    if (auto mapped = mapRegion(descriptor->get(), (*region)->start, end, observation.identity.deviceID, block,
                                isCancelled, extents);
        !mapped) {
      return std::unexpected(mapped.error());
    }
    // Goes on at the region's end, but by at least one byte, so the walk ends even if a region
    // stops at or before offset. For a size of 20000 with a hole from 8192 to 16384, offset runs
    // 0, 8192, 20000.
    offset = std::max(end, offset + 1);
  }
  return extents;
}

}  // namespace quorrel
