/*
 * Reads a root's status and volume UUID and builds its identity from what was found, checking the
 * control after each of the two reads. Once the control is inactive, the results so far are
 * dropped and neither a status nor an error is reported.
 */
#include "core/volume/actor/VolumeRootMetadataProbeResult.h"

#include "platform/fs/VolumeProperties.h"

namespace quorrel {

SharedRootIdentity VolumeRootMetadataProbeResult::pathIdentity(std::string_view rootPath) {
  return FilesystemRootIdentity::make(rootPath, nullptr, std::nullopt);
}

VolumeRootMetadataProbeResult VolumeRootMetadataProbeResult::read(const std::string& rootPath,
                                                                  const ScanIOControl& control) {
  SharedRootIdentity fallback = pathIdentity(rootPath);
  auto stopped = [&] {
    return VolumeRootMetadataProbeResult{std::nullopt, std::nullopt, fallback,
                                         FilesystemRootIdentityEvidence::make(fallback, nullptr, std::nullopt)};
  };
  std::optional<FileStat> statBuffer;
  std::optional<int> statError;
  if (auto status = statPath(rootPath); status) {
    statBuffer = *status;
  } else {
    statError = status.error().errorNumber;
  }
  if (!control.active()) {
    return stopped();
  }
  std::optional<std::string> volumeUUIDString;
  // The UUID is looked up only for a root that could be read. After a failed read the identity is
  // made from the same inputs as the path identity, and `statError` tells this case from a stopped
  // read.
  if (statBuffer) {
    volumeUUIDString = volumeUUID(rootPath);
  }
  if (!control.active()) {
    return stopped();
  }
  const FileStat* statPointer = statBuffer ? &*statBuffer : nullptr;
  SharedRootIdentity identity = FilesystemRootIdentity::make(rootPath, statPointer, volumeUUIDString);
  return {statBuffer, statError, identity, FilesystemRootIdentityEvidence::make(identity, statPointer, volumeUUIDString)};
}

}  // namespace quorrel
