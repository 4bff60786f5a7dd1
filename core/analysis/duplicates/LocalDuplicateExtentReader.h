#pragma once

#include "core/analysis/duplicates/DuplicateExtentReading.h"

namespace quorrel {

// The production extent reader: walks the file's data regions (SEEK_DATA, SEEK_HOLE) and asks the
// file system's extent map where each run of them lies (platform/fs/PhysicalMapping.h). Each
// extent is rounded out to whole blocks of the file system; extents of one file may then touch or
// overlap, and are left for the engine to merge. Where the file system cannot say exactly where
// the data lies (tmpfs, NFS, FUSE; data not yet written out; inline or encoded data), the answer
// is metadataUnavailable, so the engine leaves the group unattributed rather than guess.
// Stateless; it opens a verified descriptor per call and closes it before returning.
class LocalDuplicateExtentReader final : public DuplicateExtentReading {
 public:
  std::expected<std::vector<DuplicatePhysicalExtent>, DuplicateFileReaderError> extents(
      const DuplicatePathObservation& observation, const std::function<bool()>& isCancelled) const override;
};

// The device bytes [deviceOffset, deviceOffset + bytes) widened to whole blocks of `blockSize`:
// the start rounded down, the end rounded up (or, when that end does not fit, Int64's largest
// value). 100 bytes at 5000 with 4096-byte blocks give 4096 bytes at 4096.
DuplicatePhysicalExtent duplicateExtentInBlocks(std::uint64_t deviceID, std::int64_t deviceOffset, std::int64_t bytes,
                                                std::int64_t blockSize);

}  // namespace quorrel
