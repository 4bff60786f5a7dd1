/*
 * Answers which device a path is on and builds observations of files, either from the path itself
 * or from a file opened beneath an access root. System call failures become metadataUnavailable,
 * while errors from opening are passed on unchanged.
 */
#include "core/analysis/duplicates/LocalDuplicateFileMetadataReader.h"

#include <sys/stat.h>

#include "core/analysis/duplicates/DuplicateFileOpening.h"
#include "platform/fs/FilePath.h"

namespace quorrel {

std::expected<std::uint64_t, DuplicateFileReaderError> LocalDuplicateFileMetadataReader::deviceID(
    const std::string& path) const {
  struct stat status {};
  // c_str() ends at the first NUL, so a path holding one would be examined as its shorter
  // beginning, which may name another file.
  if (hasEmbeddedNul(path) || ::stat(path.c_str(), &status) != 0) {
    return std::unexpected(DuplicateFileReaderError::metadataUnavailable);
  }
  return static_cast<std::uint64_t>(status.st_dev);
}

std::expected<DuplicatePathObservation, DuplicateFileReaderError> LocalDuplicateFileMetadataReader::metadata(
    const std::string& path) const {
  struct stat status {};
  if (hasEmbeddedNul(path) || ::lstat(path.c_str(), &status) != 0) {
    return std::unexpected(DuplicateFileReaderError::metadataUnavailable);
  }
  return DuplicatePathObservation::fromStat(path, status, std::nullopt, *residency_);
}

std::expected<DuplicatePathObservation, DuplicateFileReaderError> LocalDuplicateFileMetadataReader::metadataOfOpenFile(
    const std::string& path, const std::string& accessRootPath) const {
  auto descriptor = openDuplicateFileBeneathRoot(path, accessRootPath);
  if (!descriptor) {
    return std::unexpected(descriptor.error());
  }
  struct stat status {};
  // Asking the descriptor rather than the path ties the figures to the file that was opened, even
  // if the path is replaced meanwhile.
  if (fstat(descriptor->get(), &status) != 0) {
    return std::unexpected(DuplicateFileReaderError::metadataUnavailable);
  }
  return DuplicatePathObservation::fromStat(path, status, accessRootPath, *residency_);
}

}  // namespace quorrel
