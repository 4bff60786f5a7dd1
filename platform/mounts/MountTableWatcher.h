#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "platform/dispatch/DescriptorReactor.h"
#include "platform/dispatch/Executor.h"
#include "platform/fs/FileError.h"

namespace quorrel {

// Tells its owner whenever something is mounted or unmounted in this process's view. The
// descriptor reactor watches /proc/self/mountinfo, which the kernel marks with POLLPRI after each
// change, and the watcher posts `onChange` to the owner's queue; it does nothing else, so it never
// blocks anyone. A burst of changes may come as one notice or several.
class MountTableWatcher {
 public:
  static constexpr const char* kMountTablePath = "/proc/self/mountinfo";

  // Starts watching. `queue` must outlive the watcher.
  static std::expected<std::unique_ptr<MountTableWatcher>, FileError> start(
      Executor& queue, std::function<void()> onChange, const std::string& mountTablePath = kMountTablePath,
      DescriptorReactor& reactor = DescriptorReactor::shared());

  // Ends the watch, waiting out a notice being posted: nothing is posted afterwards.
  ~MountTableWatcher();
  MountTableWatcher(const MountTableWatcher&) = delete;
  MountTableWatcher& operator=(const MountTableWatcher&) = delete;

 private:
  explicit MountTableWatcher(int tableFd) : tableFd_(tableFd) {}

  const int tableFd_;
  DescriptorWatch watch_;
};

}  // namespace quorrel
