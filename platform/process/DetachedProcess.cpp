#include "platform/process/DetachedProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include <fmt/format.h>

#include "platform/dispatch/BlockingWorkExecutor.h"
#include "platform/dispatch/DescriptorReactor.h"
#include "platform/format/LossyUTF8.h"

namespace quorrel {
namespace {

int exitStatusOf(const siginfo_t& info) {
  return info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
}

void report(const ChildEnded& ended, const siginfo_t& info) {
  if (ended) {
    ended(exitStatusOf(info));
  }
}

// Where the kernel offers no process descriptor: a thread that waits for this child alone.
void reapOnAWaitingThread(pid_t child, ChildEnded ended) {
  BlockingWorkExecutor::shared().postWaitingWork([child, ended = std::move(ended)] {
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED) < 0 && errno == EINTR) {
    }
    report(ended, info);
  });
}

// The child's process descriptor becomes readable when it ends: the reactor reaps it then, so no
// zombie is left and no thread waits for it. The watch ends itself, letting the reaper go.
struct DetachedChildReaper {
  pid_t child = 0;
  int processFd = -1;
  ChildEnded ended;
  DescriptorWatch watch;

  static void start(pid_t child, ChildEnded ended) {
    const int processFd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    if (processFd < 0) {
      return reapOnAWaitingThread(child, std::move(ended));
    }
    DescriptorReactor& reactor = DescriptorReactor::shared();
    // Watched from the reactor's own thread, so the watch is in place before its callback can run.
    reactor.post([&reactor, reaper = std::make_shared<DetachedChildReaper>(child, processFd, std::move(ended))] {
      auto watched = reactor.watch(reaper->processFd, DescriptorReadiness::readable,
                                   [reaper](std::uint32_t) { reaper->reap(); });
      if (!watched) {
        ::close(reaper->processFd);
        return reapOnAWaitingThread(reaper->child, std::move(reaper->ended));
      }
      reaper->watch = std::move(*watched);
    });
  }

  void reap() {
    siginfo_t info{};
    while (::waitid(P_PIDFD, static_cast<id_t>(processFd), &info, WEXITED | WNOHANG) < 0 && errno == EINTR) {
    }
    watch.reset();
    ::close(processFd);
    report(ended, info);
  }
};

}  // namespace

std::string ProcessLaunchError::message() const {
  return fmt::format("Could not start “{}”: {}.", lossyUTF8(program), strerrordesc_np(errorNumber));
}

std::expected<void, ProcessLaunchError> launchDetachedProcess(const std::vector<std::string>& arguments) {
  return launchDetachedProcess(arguments, nullptr);
}

std::expected<void, ProcessLaunchError> launchDetachedProcess(const std::vector<std::string>& arguments,
                                                              ChildEnded ended) {
  if (arguments.empty()) {
    return std::unexpected(ProcessLaunchError{EINVAL, {}});
  }
  std::vector<char*> argv;
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t child = 0;
  const int status = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (status != 0) {
    return std::unexpected(ProcessLaunchError{status, arguments.front()});
  }
  reapChildWhenItEnds(child, std::move(ended));
  return {};
}

void reapChildWhenItEnds(pid_t child, ChildEnded ended) { DetachedChildReaper::start(child, std::move(ended)); }

}  // namespace quorrel
