#include "Quorrel/coordinator/CoordinatorFilesystemPathResolver.h"

#include <memory>
#include <optional>
#include <utility>

#include "core/scanner/ScanIOBroker.h"
#include "platform/fs/BlockDeviceNames.h"
#include "platform/fs/FilePath.h"
#include "platform/fs/FileStat.h"
#include "platform/fs/MountInfo.h"
#include "platform/fs/RealPath.h"
#include "platform/mounts/MountedVolume.h"

namespace quorrel {
namespace {

using Resolution = CoordinatorFilesystemPathResolution;

Resolution unavailable(std::string canonicalPath) { return Resolution{Resolution::Unavailable{std::move(canonicalPath)}}; }

// The volume that holds `path`, read from the mount table; nothing when it cannot be learned. A
// path the user names is offered whatever volume holds it.
std::optional<MountedVolume> volumeHolding(const std::string& path) {
  const auto mount = mountContaining(path);
  if (!mount) {
    return std::nullopt;
  }
  return describeMountedVolume(*mount, true, BlockDeviceNames::read());
}

}  // namespace

CoordinatorFilesystemPathResolver::CoordinatorFilesystemPathResolver(Worker worker, Clock& clock)
    : worker_(std::move(worker)), clock_(clock) {}

void CoordinatorFilesystemPathResolver::resolve(std::string path, std::stop_token stop, Executor& replyQueue,
                                                Reply reply) const {
  std::string fallbackPath(trimmingTrailingSlashes(path));
  // A broker per question, held by its answer: a stop that cancels the call reaches the broker,
  // which must still exist then.
  const auto broker = std::make_shared<ScanIOBroker>(ScanIOPolicy::protectedTimeout(protectedTimeout), clock_);
  broker->performThen(
              std::move(stop),
              [worker = worker_, path = std::move(path)](const ScanIOControl& control) { return worker(path, control); },
              replyQueue,
              [broker, fallbackPath = std::move(fallbackPath), reply = std::move(reply)](ScanIOResult<Resolution> result) mutable {
                reply(result.hasValue() ? std::move(result).value() : unavailable(std::move(fallbackPath)));
              });
}

Resolution CoordinatorFilesystemPathResolver::classifyPath(const std::string& path, const ScanIOControl& control) {
  control.sendHeartbeat();
  std::string canonicalPath(trimmingTrailingSlashes(path));
  if (!control.active()) {
    return unavailable(std::move(canonicalPath));
  }
  // The real path has no length of its own to fit: realpath allocates what it needs.
  if (auto realPath = resolveRealPath(path)) {
    canonicalPath = std::move(*realPath);
  }
  if (!control.active()) {
    return unavailable(std::move(canonicalPath));
  }
  const auto status = statPath(canonicalPath, FollowLinks::yes);
  if (!status) {
    return Resolution{Resolution::Missing{std::move(canonicalPath)}};
  }
  if (!control.active()) {
    return unavailable(std::move(canonicalPath));
  }
  if (!status->isDirectory()) {
    return Resolution{Resolution::File{std::move(canonicalPath)}};
  }

  const std::optional<MountedVolume> volume = volumeHolding(canonicalPath);
  if (!control.active()) {
    return unavailable(std::move(canonicalPath));
  }
  const std::optional<std::string> backingVolumeURL =
      volume ? std::optional(normalizedVolumeURL(volume->mountPoint)) : std::nullopt;
  const bool isVolumeRoot = backingVolumeURL == canonicalPath;
  const std::string_view lastComponent = lastPathComponent(canonicalPath);
  std::string name = isVolumeRoot || !lastComponent.empty() ? std::string(lastComponent) : canonicalPath;

  control.sendHeartbeat();
  // Linux names a file system's type only in the mount table (statfs gives a number).
  std::string fileSystemType = volume ? volume->fileSystemType : std::string();
  if (!control.active()) {
    return unavailable(std::move(canonicalPath));
  }
  return Resolution{Resolution::Directory{VolumeInfo::make(
      canonicalPath, isVolumeRoot ? ScanRootKind::volume : ScanRootKind::directory, backingVolumeURL, std::move(name),
      volume && volume->isLocal, volume && volume->isReadOnly, volume && volume->isRemovable, true,
      std::move(fileSystemType), volume ? volume->uuid : std::nullopt)}};
}

std::string CoordinatorFilesystemPathResolver::normalizedVolumeURL(const std::string& volumePath) {
  auto realPath = resolveRealPath(volumePath);
  return realPath ? std::move(*realPath) : std::string(trimmingTrailingSlashes(volumePath));
}

}  // namespace quorrel
