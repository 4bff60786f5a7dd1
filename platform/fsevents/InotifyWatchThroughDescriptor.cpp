#include "platform/fsevents/InotifyWatchThroughDescriptor.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>

#include "platform/dispatch/BlockingWorkExecutor.h"
#include "platform/fs/FileDescriptor.h"

namespace quorrel {
namespace {

// The working folder of a thread that took a file-system context of its own: moved to a folder
// for the one call that watches it, then back to where it was, so that a relative path means on
// this thread what it meant before. No other thread ever sees it move, and no later work of the
// thread's executor runs on the thread.
class OwnWorkingFolder {
 public:
  OwnWorkingFolder() {
    if (BlockingWorkExecutor::endThisThreadAfterItsWork() && unshare(CLONE_FS) == 0) {
      home_ = FileDescriptor(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
      if (home_.isOpen() && fchdir(home_.get()) != 0) {
        home_.reset();  // a working folder this thread could not come back to (no search right)
      }
    }
  }

  // The watch on `descriptor`'s folder, -1 with errno, or nothing when the thread has no context
  // of its own or cannot move there (no search right on the folder).
  std::optional<int> watch(int inotify, int descriptor, std::uint32_t mask) {
    if (!home_.isOpen() || fchdir(descriptor) != 0) {
      return std::nullopt;
    }
    const int watch = inotify_add_watch(inotify, ".", mask);
    const int error = errno;
    if (fchdir(home_.get()) != 0) {
      home_.reset();  // left in the folder (home lost its search right meanwhile): no more moves
    }
    errno = error;
    return watch;
  }

 private:
  FileDescriptor home_;  // where the working folder was when the thread took its context
};

}  // namespace

int addInotifyWatchThroughDescriptor(int inotify, int descriptor, std::uint32_t mask) {
  thread_local OwnWorkingFolder workingFolder;
  if (const std::optional<int> watch = workingFolder.watch(inotify, descriptor, mask)) {
    return *watch;
  }
  char link[32];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
  return inotify_add_watch(inotify, link, mask);  // the link is how it reaches the folder: followed
}

}  // namespace quorrel
