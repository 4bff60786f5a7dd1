#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "core/analysis/duplicates/records/DuplicateFileReaderError.h"
#include "core/analysis/duplicates/records/DuplicateFileResidency.h"
#include "core/analysis/duplicates/records/DuplicateFileTimestamp.h"
#include "core/analysis/duplicates/records/DuplicatePhysicalIdentity.h"
#include "core/analysis/duplicates/records/DuplicateResidency.h"

namespace quorrel {

// What the engine saw of one path of a regular file: the version it will verify the file against
// before reading a byte of it.
struct DuplicatePathObservation {
  std::string path;  // absolute, as the engine reached it: the root path joined with index names
  DuplicatePhysicalIdentity identity;
  std::int64_t logicalBytes = 0;
  std::int64_t allocatedBytes = 0;
  std::uint32_t linkCount = 0;
  DuplicateFileTimestamp modificationTime;
  DuplicateFileTimestamp changeTime;
  DuplicateFileResidency residency = DuplicateFileResidency::resident;
  std::optional<std::string> accessRootPath;  // the scan root it was opened beneath, if any

  // The observation of `path` from its stat record: notRegularFile for anything but a regular file,
  // invalidLogicalSize for a negative size. Allocated bytes are st_blocks × 512, 0 for a negative
  // count and the largest Int64 from 2^54 blocks on. The link count saturates at UInt32's largest.
  static std::expected<DuplicatePathObservation, DuplicateFileReaderError> fromStat(
      std::string path, const struct stat& status, std::optional<std::string> accessRootPath,
      const DuplicateResidencySource& residency);

  // Whether `other` is the same version of the same file: equal identity, logical size and both
  // times. Path, allocated size, link count, residency and access root do not count.
  bool matchesVersion(const DuplicatePathObservation& other) const noexcept;

  friend bool operator==(const DuplicatePathObservation&, const DuplicatePathObservation&) = default;
};

}  // namespace quorrel
