#pragma once

#include "core/analysis/duplicates/DuplicateFileMetadataReading.h"
#include "core/analysis/duplicates/records/DuplicateResidency.h"

namespace quorrel {

// The production metadata reader: stat calls on the real file system. Stateless; every call opens
// and closes what it needs.
class LocalDuplicateFileMetadataReader final : public DuplicateFileMetadataReading {
 public:
  // `residency` must outlive the reader.
  explicit LocalDuplicateFileMetadataReader(
      const DuplicateResidencySource& residency = systemDuplicateResidencySource()) noexcept
      : residency_(&residency) {}

  // stat, following links: a link reports the device of its target.
  std::expected<std::uint64_t, DuplicateFileReaderError> deviceID(const std::string& path) const override;
  // lstat: a link is examined itself, and is notRegularFile.
  std::expected<DuplicatePathObservation, DuplicateFileReaderError> metadata(const std::string& path) const override;
  // Opened beneath the root (DuplicateFileOpening.h), then fstat; the observation names the root.
  std::expected<DuplicatePathObservation, DuplicateFileReaderError> metadataOfOpenFile(
      const std::string& path, const std::string& accessRootPath) const override;

 private:
  const DuplicateResidencySource* residency_;
};

}  // namespace quorrel
