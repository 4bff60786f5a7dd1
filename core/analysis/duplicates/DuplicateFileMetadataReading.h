#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "core/analysis/duplicates/records/DuplicateFileReaderError.h"
#include "core/analysis/duplicates/records/DuplicatePathObservation.h"

namespace quorrel {

// How the duplicates engine learns a file's metadata; the engine touches files only through this
// and the content and extent readers, so a test can drive it with doubles. A double need only
// answer metadata(): the other two fall back on it.
class DuplicateFileMetadataReading {
 public:
  virtual ~DuplicateFileMetadataReading() = default;

  // The device number of the file system holding `path`. By default, that of metadata(path).
  virtual std::expected<std::uint64_t, DuplicateFileReaderError> deviceID(const std::string& path) const;
  // The observation of `path` itself (a final symbolic link is not followed).
  virtual std::expected<DuplicatePathObservation, DuplicateFileReaderError> metadata(const std::string& path) const = 0;
  // The observation of `path` opened beneath `accessRootPath`. By default, metadata(path), which
  // carries no access root.
  virtual std::expected<DuplicatePathObservation, DuplicateFileReaderError> metadataOfOpenFile(
      const std::string& path, const std::string& accessRootPath) const;
};

}  // namespace quorrel
