/*
 * Walks a folder tree on several threads and adds an inotify watch to the folders it can open on
 * the given device. run() stacks the root, then walkers repeat take(), visit() and finish() until
 * the stack is empty with no folder in hand, or an error ends the walk early. visit() adds the
 * watch and passes the folder to list(), whose subfolders finish() puts on the stack. One mutex
 * guards the shared state and keeps the callbacks from overlapping.
 */
#include "platform/fsevents/InotifyTreeRegistration.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/dispatch/UsableCoreCount.h"
#include "platform/fs/FileDescriptor.h"

namespace quorrel {
namespace {

// O_NOFOLLOW and O_DIRECTORY make the open fail if a symbolic link or a file has taken the
// folder's name since it was listed.
constexpr int kFolderOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Folders waiting to be walked keep at most this many descriptors open; beyond it they are
// opened later from the root.
constexpr int kWaitingDescriptorLimit = 256;

struct InotifyWaitingFolder {
  FileDescriptor descriptor;  // not open: opened from the root when walked
  std::string path;
};

// One registration: a shared stack of folders, most recent first, and walkers taking from it.
class InotifyRegistrationWalk {
 public:
  InotifyRegistrationWalk(int inotify, std::uint32_t mask, dev_t device, const std::string& rootPath,
                          const InotifyTreeRegistration::Watched& watched, const InotifyTreeRegistration::Found& found)
      : inotify_(inotify),
        mask_(mask | IN_ONLYDIR),
        device_(device),
        rootPath_(rootPath),
        relativeStart_(rootPath == "/" ? 1 : rootPath.size() + 1),
        watched_(watched),
        found_(found) {}

  InotifyTreeRegistration::Result run(std::size_t walkers) {
    rootDescriptor_ = FileDescriptor(open(rootPath_.c_str(), kFolderOpenFlags));
    if (!rootDescriptor_.isOpen()) {
      return {InotifyTreeRegistration::Outcome::rootUnwatchable, errno};
    }
    waiting_.push_back({FileDescriptor(dup(rootDescriptor_.get())), rootPath_});
    std::vector<std::jthread> helpers;
    // Starts at 1 because the calling thread walks too: 4 walkers make 3 helper threads.
    for (std::size_t helper = 1; helper < walkers; ++helper) {
      helpers.emplace_back([this] { walk(); });
    }
    walk();
    // Destroying a jthread joins it, so from here on the results can be read without the mutex.
    helpers.clear();
    if (rootError_ != 0) {
      return {InotifyTreeRegistration::Outcome::rootUnwatchable, rootError_};
    }
    return {limitReached_ ? InotifyTreeRegistration::Outcome::watchLimitReached
                          : InotifyTreeRegistration::Outcome::complete,
            0};
  }

 private:
  void walk() {
    std::vector<InotifyWaitingFolder> children;
    while (std::optional<InotifyWaitingFolder> folder = take()) {
      visit(*folder, children);
      finish(children);
    }
  }

  std::optional<InotifyWaitingFolder> take() {
    std::unique_lock lock(mutex_);
    // An empty stack alone is not the end: a walker still visiting a folder may add subfolders.
    // Only with busy_ at 0 as well can nothing more arrive.
    changed_.wait(lock, [&] { return ended_ || !waiting_.empty() || busy_ == 0; });
    if (ended_ || waiting_.empty()) {
      ended_ = true;
      changed_.notify_all();
      return std::nullopt;
    }
    InotifyWaitingFolder folder = std::move(waiting_.back());
    waiting_.pop_back();
    busy_ += 1;
    return folder;
  }

  void finish(std::vector<InotifyWaitingFolder>& children) {
    // The children are stacked under the same lock that lowers busy_. If the count fell first in a
    // lock of its own, another walker could see an empty stack with busy_ at 0 and end the walk
    // too soon.
    std::lock_guard lock(mutex_);
    std::ranges::move(children, std::back_inserter(waiting_));
    children.clear();
    busy_ -= 1;
    changed_.notify_all();
  }

  void visit(InotifyWaitingFolder& folder, std::vector<InotifyWaitingFolder>& children) {
    const bool isRoot = folder.path == rootPath_;
    FileDescriptor descriptor = std::move(folder.descriptor);
    if (descriptor.isOpen()) {
      // Relaxed order is enough: the count limits open descriptors and publishes no other data.
      waitingDescriptors_.fetch_sub(1, std::memory_order_relaxed);
    } else {
      descriptor = FileDescriptor(openat(rootDescriptor_.get(), folder.path.c_str() + relativeStart_, kFolderOpenFlags));
    }
    struct stat status {};
    if (!descriptor.isOpen() || fstat(descriptor.get(), &status) != 0 || status.st_dev != device_) {
      return;  // gone or unreadable meanwhile (its parent's events still cover it), or another device
    }
    // The kernel resolves the descriptor's own link rather than every component of the path.
    char link[32];
    // At most 14 characters, 10 digits and the final null: 25 bytes of the 32.
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor.get());
    const int watch = inotify_add_watch(inotify_, link, mask_);
    if (watch < 0) {
      // Copied before locking, which may change errno.
      const int error = errno;
      std::lock_guard lock(mutex_);
      // ENOSPC ends the walk for every walker, and so does any error on the root. Another error
      // skips just this folder and what lies below it.
      if (error == ENOSPC) {
        limitReached_ = true;
        ended_ = true;
      } else if (isRoot) {
        rootError_ = error;
        ended_ = true;
      }
      return;
    }
    {
      // The callback runs with mutex_ held, so a slow one also keeps other walkers from taking
      // folders or handing in children.
      std::lock_guard lock(mutex_);
      watched_(watch, folder.path);
    }
    list(std::move(descriptor), folder.path, children);
  }

  void list(FileDescriptor descriptor, const std::string& path, std::vector<InotifyWaitingFolder>& children) {
    DIR* listing = fdopendir(descriptor.get());
    if (listing == nullptr) {
      return;
    }
    // The DIR stream owns the descriptor now and closedir() closes it; keeping it here too would
    // close it twice.
    descriptor.release();
    const int folder = dirfd(listing);
    while (const dirent* entry = readdir(listing)) {
      const std::string_view name(entry->d_name);
      if (name == "." || name == "..") {
        continue;
      }
      bool isDirectory = entry->d_type == DT_DIR;
      if (entry->d_type == DT_UNKNOWN) {
        struct stat status {};
        // Links are not followed, so a link to a folder counts as no directory, just as when the
        // entry's type is known.
        if (fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
          continue;
        }
        isDirectory = S_ISDIR(status.st_mode);
      }
      std::string child = path;
      // "/" and "usr" give "/usr"; "/srv" and "a" give "/srv/a".
      if (child.back() != '/') {
        child += '/';
      }
      child += name;
      if (found_) {
        std::lock_guard lock(mutex_);
        found_(child, isDirectory);
      }
      if (!isDirectory) {
        continue;
      }
      // Left closed at the limit or when the open fails; visit() then opens the folder from the
      // root.
      FileDescriptor opened;
      if (waitingDescriptors_.load(std::memory_order_relaxed) < kWaitingDescriptorLimit) {
        opened = FileDescriptor(openat(folder, entry->d_name, kFolderOpenFlags));
        if (opened.isOpen()) {
          waitingDescriptors_.fetch_add(1, std::memory_order_relaxed);
        }
      }
      children.push_back({std::move(opened), std::move(child)});
    }
    closedir(listing);
  }

  const int inotify_;
  const std::uint32_t mask_;
  const dev_t device_;
  const std::string& rootPath_;
  // "/srv" gives 5, so "/srv/a/b" is opened as "a/b"; "/" gives 1, so "/usr/lib" is opened as
  // "usr/lib".
  const std::size_t relativeStart_;  // where a path below the root starts its part relative to it
  const InotifyTreeRegistration::Watched& watched_;
  const InotifyTreeRegistration::Found& found_;
  FileDescriptor rootDescriptor_;
  // Starts at 1 for the root's duplicate, which run() stacks without counting.
  std::atomic<int> waitingDescriptors_{1};

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<InotifyWaitingFolder> waiting_;
  // Folders taken from the stack and not yet finished.
  std::size_t busy_ = 0;
  bool ended_ = false;
  bool limitReached_ = false;
  int rootError_ = 0;
};

}  // namespace

// A count of 0 becomes 1, the calling thread.
InotifyTreeRegistration::InotifyTreeRegistration(int inotify, std::uint32_t mask, dev_t device, std::size_t walkers)
    : inotify_(inotify), mask_(mask), device_(device), walkers_(std::max<std::size_t>(walkers, 1)) {}

InotifyTreeRegistration::Result InotifyTreeRegistration::watch(const std::string& rootPath, const Watched& watched,
                                                               const Found& found) const {
  InotifyRegistrationWalk walk(inotify_, mask_, device_, rootPath, watched, found);
  return walk.run(walkers_);
}

std::size_t InotifyTreeRegistration::usableWalkers() { return usableCoreCount(); }

}  // namespace quorrel
