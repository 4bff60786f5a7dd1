/*
 * Fallbacks that answer both queries through the virtual metadata(), passing its errors on
 * unchanged.
 */
#include "core/analysis/duplicates/DuplicateFileMetadataReading.h"

namespace quorrel {

std::expected<std::uint64_t, DuplicateFileReaderError> DuplicateFileMetadataReading::deviceID(
    const std::string& path) const {
  const auto observation = metadata(path);
  if (!observation) {
    return std::unexpected(observation.error());
  }
  return observation->identity.deviceID;
}

std::expected<DuplicatePathObservation, DuplicateFileReaderError> DuplicateFileMetadataReading::metadataOfOpenFile(
    const std::string& path, const std::string&) const {
  // The root is not consulted, so no check here that the path lies beneath it.
  return metadata(path);
}

}  // namespace quorrel
