#include "platform/process/BoundedProcessRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include <fmt/format.h>

#include "platform/format/LossyUTF8.h"
#include "platform/fs/FileDescriptor.h"

namespace quorrel {
namespace {

using BoundedClock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kBoundedGraceStep{1000};

int boundedPollMilliseconds(BoundedClock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - BoundedClock::now());
  return static_cast<int>(std::max<std::int64_t>(0, left.count()));
}

// Reads the child's output pipe to its end on a thread of its own. Started before the child, so
// that nothing the child writes can fill the pipe and stall it. Dropping it stops the read within
// a poll step, even while something still holds the pipe's write end.
class BoundedProcessDrain {
 public:
  explicit BoundedProcessDrain(int readDescriptor)
      : readDescriptor_(readDescriptor), thread_([this](std::stop_token stop) { drain(stop); }) {}

  // True when the output reached its end within `wait`.
  bool waitForEnd(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    return ended_.wait_for(lock, wait, [this] { return finished_; });
  }

  std::string takeOutput() {
    std::lock_guard lock(mutex_);
    return std::move(output_);
  }

 private:
  void drain(const std::stop_token& stop) {
    std::string bytes;
    char buffer[64 * 1024];
    while (!stop.stop_requested()) {
      pollfd readable{readDescriptor_, POLLIN, 0};
      const int ready = ::poll(&readable, 1, 50);
      if (ready == 0 || (ready < 0 && errno == EINTR)) {
        continue;
      }
      const ssize_t count = ready < 0 ? -1 : ::read(readDescriptor_, buffer, sizeof buffer);
      if (count > 0) {
        bytes.append(buffer, static_cast<std::size_t>(count));
        continue;
      }
      if (count < 0 && errno == EINTR) {
        continue;
      }
      // The end of the output, or a pipe that cannot be read any further.
      {
        std::lock_guard lock(mutex_);
        output_ = std::move(bytes);
        finished_ = true;
      }
      ended_.notify_all();
      return;
    }
  }

  int readDescriptor_;
  std::mutex mutex_;
  std::condition_variable ended_;
  bool finished_ = false;
  std::string output_;
  std::jthread thread_;  // last: started once the fields above exist, joined before they go
};

// A started child, reaped by the time this is dropped, or handed to the reactor to be reaped when
// it ends after all.
class BoundedChild {
 public:
  explicit BoundedChild(pid_t pid)
      : pid_(pid), processDescriptor_(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))) {}
  BoundedChild(const BoundedChild&) = delete;
  BoundedChild& operator=(const BoundedChild&) = delete;
  ~BoundedChild() {
    if (!status_) {
      reapChildWhenItEnds(pid_);
    }
  }

  // True once the child ended and was reaped, waiting at most until `deadline`.
  bool waitForExit(BoundedClock::time_point deadline) {
    while (!status_ && !reapIfEnded()) {
      if (BoundedClock::now() >= deadline) {
        return false;
      }
      if (processDescriptor_.isOpen()) {
        pollfd ended{processDescriptor_.get(), POLLIN, 0};
        ::poll(&ended, 1, boundedPollMilliseconds(deadline));
      } else {
        // A kernel without process descriptors: look again shortly.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    return true;
  }

  void signal(int number) const {
    if (!status_) {
      ::kill(pid_, number);  // not reaped yet, so the identifier is still this child's
    }
  }

  int status() const { return status_.value_or(0); }

 private:
  bool reapIfEnded() {
    siginfo_t info{};
    int result = 0;
    while ((result = ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG)) < 0 && errno == EINTR) {
    }
    if (result < 0 && errno == ECHILD) {
      status_ = 0;  // reaped already by someone else: nothing left to wait for
      return true;
    }
    if (result < 0 || info.si_pid != pid_) {
      return false;
    }
    status_ = info.si_status;  // the exit status, or the signal that ended it
    return true;
  }

  pid_t pid_;
  FileDescriptor processDescriptor_;
  std::optional<int> status_;
};

// The child starts with no signal blocked or ignored, whatever this process set up for itself.
struct BoundedSpawnSetup {
  posix_spawn_file_actions_t actions{};
  posix_spawnattr_t attributes{};

  explicit BoundedSpawnSetup(int writeDescriptor) {
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeDescriptor, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, writeDescriptor, STDERR_FILENO);
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t all;
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  BoundedSpawnSetup(const BoundedSpawnSetup&) = delete;
  BoundedSpawnSetup& operator=(const BoundedSpawnSetup&) = delete;
  ~BoundedSpawnSetup() {
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }
};

}  // namespace

std::string BoundedProcessError::message() const {
  const std::string program = lossyUTF8(executablePath);
  return code == BoundedProcessErrorCode::timedOut
             ? fmt::format("“{}” did not finish in time and was stopped.", program)
             : fmt::format("“{}” finished, but its output did not end in time.", program);
}

std::string boundedProcessFailureMessage(const BoundedProcessFailure& failure) {
  return std::visit([](const auto& error) { return error.message(); }, failure);
}

std::expected<BoundedProcessOutput, BoundedProcessFailure> runBoundedProcess(const std::string& executablePath,
                                                                             const std::vector<std::string>& arguments,
                                                                             std::chrono::milliseconds timeout) {
  std::vector<char*> argv{const_cast<char*>(executablePath.c_str())};
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);

  int pipeDescriptors[2];
  if (::pipe2(pipeDescriptors, O_CLOEXEC) != 0) {
    return std::unexpected(ProcessLaunchError{errno, executablePath});
  }
  const FileDescriptor readEnd(pipeDescriptors[0]);  // outlives the drain, which reads it
  FileDescriptor writeEnd(pipeDescriptors[1]);
  BoundedProcessDrain drain(readEnd.get());

  pid_t pid = 0;
  int spawned = 0;
  {
    const BoundedSpawnSetup setup(writeEnd.get());
    spawned = ::posix_spawn(&pid, executablePath.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
  }
  // Only the child holds the write end from now on, so the drain ends when the child's output does.
  writeEnd.reset();
  if (spawned != 0) {
    drain.waitForEnd(kBoundedGraceStep);
    return std::unexpected(ProcessLaunchError{spawned, executablePath});
  }

  BoundedChild child(pid);
  if (child.waitForExit(BoundedClock::now() + timeout)) {
    if (!drain.waitForEnd(kBoundedGraceStep)) {
      return std::unexpected(BoundedProcessError{BoundedProcessErrorCode::outputDrainTimedOut, executablePath});
    }
    return BoundedProcessOutput{child.status(), drain.takeOutput()};
  }
  child.signal(SIGTERM);
  if (!child.waitForExit(BoundedClock::now() + kBoundedGraceStep)) {
    child.signal(SIGKILL);
    child.waitForExit(BoundedClock::now() + kBoundedGraceStep);
  }
  drain.waitForEnd(kBoundedGraceStep);
  return std::unexpected(BoundedProcessError{BoundedProcessErrorCode::timedOut, executablePath});
}

}  // namespace quorrel
