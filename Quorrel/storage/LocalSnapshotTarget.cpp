#include "Quorrel/storage/LocalSnapshotTarget.h"

#include <filesystem>

#include "platform/fs/MountInfo.h"
#include "platform/fs/VolumeProperties.h"

namespace quorrel {

std::string standardizedSnapshotPath(const std::string& path) {
  std::string normal = std::filesystem::path(path).lexically_normal().string();
  while (normal.size() > 1 && normal.back() == '/') {
    normal.pop_back();
  }
  return normal;
}

LocalSnapshotTarget LocalSnapshotTarget::resolve(const std::string& path) {
  const std::string standardized = standardizedSnapshotPath(path);
  const auto mount = mountContaining(standardized);
  return fromVolume(standardized, mount ? std::optional(mount->mountPoint) : std::nullopt, volumeUUID(standardized));
}

LocalSnapshotTarget LocalSnapshotTarget::fromVolume(const std::string& path,
                                                    const std::optional<std::string>& mountPoint,
                                                    const std::optional<std::string>& uuidText) {
  LocalSnapshotTarget target;
  target.mountPoint = standardizedSnapshotPath(mountPoint.value_or(path));
  target.volumeID = uuidText ? Uuid::fromText(*uuidText) : std::nullopt;
  if (mountPoint) {
    target.volumeRole = target.mountPoint == "/" ? SnapshotVolumeRole::system : SnapshotVolumeRole::source;
  }
  target.sourceVolumeIdentityVerified =
      mountPoint && target.volumeID && target.volumeRole == SnapshotVolumeRole::source;
  return target;
}

}  // namespace quorrel
