#include "platform/mounts/MountTableWatcher.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace quorrel {

std::expected<std::unique_ptr<MountTableWatcher>, FileError> MountTableWatcher::start(
    Executor& queue, std::function<void()> onChange, const std::string& mountTablePath, DescriptorReactor& reactor) {
  constexpr const char* kOperation = "watch the mount table";
  const int tableFd = open(mountTablePath.c_str(), O_RDONLY | O_CLOEXEC);
  if (tableFd < 0) {
    return std::unexpected(FileError::fromErrno(errno, kOperation, mountTablePath));
  }
  std::unique_ptr<MountTableWatcher> watcher(new MountTableWatcher(tableFd));
  // The kernel raises POLLPRI (with POLLERR) once per change since the last look, so each call
  // below sees only changes that came after the previous one.
  auto watched = reactor.watch(tableFd, DescriptorReadiness::priority,
                               [&queue, onChange = std::move(onChange)](std::uint32_t readiness) {
                                 if ((readiness & (DescriptorReadiness::priority | DescriptorReadiness::error)) != 0) {
                                   queue.post(onChange);
                                 }
                               });
  if (!watched) {
    return std::unexpected(FileError::fromErrno(watched.error(), kOperation, mountTablePath));
  }
  watcher->watch_ = std::move(*watched);
  return watcher;
}

MountTableWatcher::~MountTableWatcher() {
  watch_.reset();
  close(tableFd_);
}

}  // namespace quorrel
