#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/dispatch/Executor.h"
#include "platform/fs/FileError.h"

namespace quorrel {

// Tells its owner whenever something is mounted or unmounted in this process's view. A thread of
// its own waits in poll() on /proc/self/mountinfo, which the kernel marks with POLLPRI after each
// change, and posts `onChange` to the owner's queue; it does nothing else, so it never blocks
// anyone. A burst of changes may come as one notice or several.
class MountTableWatcher {
 public:
  static constexpr const char* kMountTablePath = "/proc/self/mountinfo";

  // Starts watching. `queue` must outlive the watcher.
  static std::expected<std::unique_ptr<MountTableWatcher>, FileError> start(
      Executor& queue, std::function<void()> onChange, const std::string& mountTablePath = kMountTablePath);

  // Stops the thread and waits for it, which takes no longer than a wake-up: nothing is posted
  // afterwards.
  ~MountTableWatcher();
  MountTableWatcher(const MountTableWatcher&) = delete;
  MountTableWatcher& operator=(const MountTableWatcher&) = delete;

 private:
  MountTableWatcher(int tableFd, int wakeFd, Executor& queue, std::function<void()> onChange);
  void watch() const;

  const int tableFd_;
  const int wakeFd_;  // an eventfd that ends the wait
  Executor& queue_;
  const std::function<void()> onChange_;
  std::jthread thread_;  // last: starts once everything it reads exists
};

}  // namespace quorrel
