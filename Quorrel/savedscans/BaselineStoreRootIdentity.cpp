// The location key of a scan root, as BaselineStore sees it.
#include <utility>

#include "Quorrel/savedscans/BaselineStore.h"
#include "platform/fs/FilePath.h"
#include "platform/fs/MountInfo.h"
#include "platform/fs/RealPath.h"
#include "platform/fs/VolumeProperties.h"

namespace quorrel {
namespace {

// Standardized, links resolved where the path exists, standardized again.
std::string canonicalPath(std::string_view path) {
  const std::string standardized = standardizePath(absolutePath(path));
  auto resolved = resolveRealPath(standardized);
  return resolved ? standardizePath(*resolved) : standardized;
}

}  // namespace

std::optional<BaselineStore::RootIdentity> BaselineStore::RootIdentity::make(std::string_view path,
                                                                          const std::function<bool()>& shouldContinue) {
  const auto stopped = [&] { return shouldContinue && !shouldContinue(); };
  if (stopped()) {
    return std::nullopt;
  }
  RootIdentity identity{canonicalPath(path), std::nullopt, std::nullopt};
  if (stopped()) {
    return std::nullopt;
  }
  // A volume that cannot be learned is not an error: the root is then known by its path alone.
  auto mount = mountContaining(identity.canonicalRootPath);
  if (mount) {
    identity.volumeUUID = quorrel::volumeUUID(identity.canonicalRootPath);
  }
  if (stopped()) {
    return std::nullopt;
  }
  if (mount) {
    identity.canonicalVolumeRootPath = canonicalPath(mount->mountPoint);
    if (stopped()) {
      return std::nullopt;
    }
  }
  return identity;
}

std::string BaselineStore::RootIdentity::locationKey() const {
  return BaselineStore::locationKey(canonicalRootPath, volumeUUID, canonicalVolumeRootPath);
}

}  // namespace quorrel
