#include "platform/mounts/MountTableWatcher.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/log/Logger.h"

namespace quorrel {
namespace {

const Logger& logger() {
  static const Logger instance("ca.norrick.Quorrel", "MountTableWatcher");
  return instance;
}

}  // namespace

std::expected<std::unique_ptr<MountTableWatcher>, FileError> MountTableWatcher::start(
    Executor& queue, std::function<void()> onChange, const std::string& mountTablePath) {
  constexpr const char* kOperation = "watch the mount table";
  const int tableFd = open(mountTablePath.c_str(), O_RDONLY | O_CLOEXEC);
  if (tableFd < 0) {
    return std::unexpected(FileError::fromErrno(errno, kOperation, mountTablePath));
  }
  const int wakeFd = eventfd(0, EFD_CLOEXEC);
  if (wakeFd < 0) {
    const int error = errno;
    close(tableFd);
    return std::unexpected(FileError::fromErrno(error, kOperation, mountTablePath));
  }
  return std::unique_ptr<MountTableWatcher>(new MountTableWatcher(tableFd, wakeFd, queue, std::move(onChange)));
}

MountTableWatcher::MountTableWatcher(int tableFd, int wakeFd, Executor& queue, std::function<void()> onChange)
    : tableFd_(tableFd), wakeFd_(wakeFd), queue_(queue), onChange_(std::move(onChange)), thread_([this] { watch(); }) {}

MountTableWatcher::~MountTableWatcher() {
  const std::uint64_t one = 1;
  if (write(wakeFd_, &one, sizeof one) != static_cast<ssize_t>(sizeof one)) {
    logger().error("could not wake the mount table watcher; waiting for the next change instead");
  }
  thread_.join();
  close(wakeFd_);
  close(tableFd_);
}

void MountTableWatcher::watch() const {
  // The kernel raises POLLPRI (with POLLERR) once per change since the last poll, so each wait
  // below sees only changes that came after the previous one.
  pollfd waits[2] = {{tableFd_, POLLPRI, 0}, {wakeFd_, POLLIN, 0}};
  while (true) {
    if (poll(waits, 2, -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      const int error = errno;
      logger().error("stopped watching the mount table: poll failed with errno {}", logPublic(error));
      return;
    }
    if (waits[1].revents != 0) {
      return;
    }
    if ((waits[0].revents & (POLLPRI | POLLERR)) != 0) {
      queue_.post([onChange = onChange_] { onChange(); });
    }
  }
}

}  // namespace quorrel
