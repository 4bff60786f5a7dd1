#include "platform/fsevents/InotifyWatchThroughDescriptor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "platform/dispatch/BlockingWorkExecutor.h"
#include "platform/dispatch/Semaphore.h"
#include "platform/fs/FileDescriptor.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using testing::makeDirectory;
using testing::TemporaryDirectory;

constexpr std::uint32_t kFolderWatchMask = IN_CREATE | IN_ONLYDIR;

std::string currentWorkingFolder() {
  std::array<char, 4096> path{};
  return getcwd(path.data(), path.size()) != nullptr ? std::string(path.data()) : std::string();
}

struct DescriptorWatchCall {
  int watch = -1;
  int error = 0;
  pid_t thread = 0;
  std::string folderBefore;
  std::string folderAfter;
};

// Runs the call on a thread of an executor or on a plain thread.
DescriptorWatchCall addWatchThroughDescriptorOn(bool onExecutor, BlockingWorkExecutor& executor, int inotify, int descriptor) {
  DescriptorWatchCall call;
  const auto add = [&] {
    call.thread = gettid();
    call.folderBefore = currentWorkingFolder();
    call.watch = addInotifyWatchThroughDescriptor(inotify, descriptor, kFolderWatchMask);
    call.error = errno;
    call.folderAfter = currentWorkingFolder();
  };
  if (onExecutor) {
    Semaphore done;
    executor.post(*executor.tryAcquire(), [&](BlockingWorkExecutor::Permit) {
      add();
      done.signal();
    });
    done.wait();
  } else {
    std::thread(add).join();
  }
  return call;
}

// Once the last work has ended and its thread, unless it ended too, idles (it lingers for seconds).
pid_t threadOfExecutorsNextWork(BlockingWorkExecutor& executor) {
  while (executor.permittedWorkRunning() != 0) {
    std::this_thread::yield();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  pid_t thread = 0;
  Semaphore done;
  executor.post(*executor.tryAcquire(), [&](BlockingWorkExecutor::Permit) {
    thread = gettid();
    done.signal();
  });
  done.wait();
  return thread;
}

// The watch is on the folder the descriptor opened, not on what its path names now; the calling
// thread's working folder, and the process's, are where they were. An executor's thread that
// moved its own working folder runs no later work.
TEST(InotifyWatchThroughDescriptor, WatchesTheOpenedFolderAndLeavesEveryWorkingFolderWhereItWas) {
  for (const bool onExecutor : {true, false}) {
    SCOPED_TRACE(onExecutor ? "on an executor's thread" : "on a plain thread");
    TemporaryDirectory root;
    makeDirectory(root / "listed");
    const FileDescriptor opened(open((root / "listed").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(opened.isOpen());
    ASSERT_EQ(rename((root / "listed").c_str(), (root / "moved").c_str()), 0);
    makeDirectory(root / "listed");
    const FileDescriptor inotify(inotify_init1(IN_CLOEXEC));
    ASSERT_TRUE(inotify.isOpen());
    BlockingWorkExecutor executor(1);
    const std::string processFolder = currentWorkingFolder();

    const DescriptorWatchCall call = addWatchThroughDescriptorOn(onExecutor, executor, inotify.get(), opened.get());
    ASSERT_GE(call.watch, 0) << std::strerror(call.error);
    // The kernel hands the same watch again for a folder it watches already.
    EXPECT_EQ(inotify_add_watch(inotify.get(), (root / "moved").c_str(), kFolderWatchMask), call.watch);
    EXPECT_NE(inotify_add_watch(inotify.get(), (root / "listed").c_str(), kFolderWatchMask), call.watch);
    EXPECT_EQ(call.folderAfter, call.folderBefore);
    EXPECT_EQ(currentWorkingFolder(), processFolder);
    if (onExecutor) {
      EXPECT_NE(threadOfExecutorsNextWork(executor), call.thread);
    }
  }
}

TEST(InotifyWatchThroughDescriptor, AnItemThatIsNotAFolderIsRefused) {
  TemporaryDirectory root;
  const FileDescriptor file(open(root.writeFile("file").c_str(), O_RDONLY | O_CLOEXEC));
  const FileDescriptor inotify(inotify_init1(IN_CLOEXEC));
  BlockingWorkExecutor executor(1);
  for (const bool onExecutor : {true, false}) {
    const DescriptorWatchCall call = addWatchThroughDescriptorOn(onExecutor, executor, inotify.get(), file.get());
    EXPECT_EQ(call.watch, -1) << onExecutor;
    EXPECT_EQ(call.error, ENOTDIR) << onExecutor;
  }
}

}  // namespace
}  // namespace quorrel
