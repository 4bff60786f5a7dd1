#pragma once

// Runs the headless service and the real `quorrel` tool as processes, each in a private place.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ToolPaths.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel::testing {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// Generous: the machine running the tests may be busy; each wait ends as soon as its condition holds.
inline constexpr auto kPatience = 60s;

// A private runtime, home and settings folder each, so the run meets no other service and leaves
// nothing behind.
inline std::vector<std::string> privateEnvironment(const TemporaryDirectory& place) {
  std::vector<std::string> environment{"XDG_RUNTIME_DIR=" + (place / "run"), "HOME=" + (place / "home"),
                                       "XDG_CONFIG_HOME=" + (place / "home/config"),
                                       "XDG_DATA_HOME=" + (place / "home/data"),
                                       "XDG_STATE_HOME=" + (place / "home/state"),
                                       "XDG_CACHE_HOME=" + (place / "home/cache")};
  if (const char* path = std::getenv("PATH")) {
    environment.push_back(std::string("PATH=") + path);
  }
  return environment;
}

// Starts `arguments` with `environment`, its standard output into `outputFd` and its standard
// error into `errorFd` when given; -1 on failure.
inline pid_t spawnProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                   std::optional<int> outputFd = std::nullopt, std::optional<int> errorFd = std::nullopt) {
  std::vector<char*> argv;
  for (const auto& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& setting : environment) {
    envp.push_back(const_cast<char*>(setting.c_str()));
  }
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (outputFd) {
    posix_spawn_file_actions_adddup2(&actions, *outputFd, STDOUT_FILENO);
  }
  if (errorFd) {
    posix_spawn_file_actions_adddup2(&actions, *errorFd, STDERR_FILENO);
  }
  pid_t child = -1;
  const int failed = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0 ? child : -1;
}

// Polls `condition` until it holds or `kPatience` passed; its last value.
template <typename Condition>
bool eventually(Condition condition) {
  const auto deadline = SteadyClock::now() + kPatience;
  while (!condition()) {
    if (SteadyClock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// The child's exit status once it exited; nothing when it did not exit normally in time.
inline std::optional<int> exitStatusOf(pid_t child) {
  int status = 0;
  const bool ended = eventually([&] { return waitpid(child, &status, WNOHANG) == child; });
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return std::nullopt;
  }
  return WIFEXITED(status) ? std::optional(WEXITSTATUS(status)) : std::nullopt;
}

// Ends a child the test left running when it stopped early; one it already reaped is left alone.
struct ChildReaper {
  pid_t child;
  ~ChildReaper() {
    if (child > 0 && waitpid(child, nullptr, WNOHANG) == 0) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
  }
};

struct ToolRun {
  std::optional<int> exitStatus;
  std::string output;
  std::string errors;
};

inline std::string textOfFile(const std::string& path) {
  std::string text;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  char buffer[4096];
  for (ssize_t count = 0; fd >= 0 && (count = read(fd, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(count));
  }
  if (fd >= 0) {
    close(fd);
  }
  return text;
}

// Runs `program` (the real `quorrel` tool unless told otherwise) and collects what it prints on
// standard output and, through a file in `place`, on standard error.
inline ToolRun runTool(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                const TemporaryDirectory& place, const std::string& program = QUORREL_TOOL_PATH) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    return {};
  }
  const std::string errorPath = place / "stderr.txt";
  const int errorFd = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  std::vector<std::string> command{program};
  command.insert(command.end(), arguments.begin(), arguments.end());
  const pid_t child = spawnProgram(command, environment, pipeFds[1], errorFd);
  close(errorFd);
  close(pipeFds[1]);
  ToolRun run;
  const auto deadline = SteadyClock::now() + kPatience;
  char buffer[4096];
  while (child > 0 && SteadyClock::now() < deadline) {
    pollfd readable{pipeFds[0], POLLIN, 0};
    if (poll(&readable, 1, 100) <= 0) {
      continue;
    }
    const ssize_t count = read(pipeFds[0], buffer, sizeof buffer);
    if (count <= 0) {
      break;
    }
    run.output.append(buffer, static_cast<std::size_t>(count));
  }
  close(pipeFds[0]);
  if (child > 0) {
    run.exitStatus = exitStatusOf(child);
  }
  run.errors = textOfFile(errorPath);
  return run;
}

// A private place with the folders the programs need: the runtime folder (0700), a home and a
// folder to scan.
class EndToEndPlace {
 public:
  EndToEndPlace() {
    EXPECT_EQ(mkdir((place / "run").c_str(), 0700), 0);
    EXPECT_EQ(mkdir((place / "home").c_str(), 0700), 0);
    EXPECT_EQ(mkdir((place / "scanned").c_str(), 0755), 0);
  }
  std::string descriptor() const { return place / "run/quorrel/cli-v1.json"; }
  std::vector<std::string> environment() const { return privateEnvironment(place); }

  // The service scanning the folder, once its descriptor is published; `options` go before it.
  pid_t startService(std::vector<std::string> options = {}) const {
    options.insert(options.begin(), QUORREL_SERVICE_PATH);
    options.push_back(place / "scanned");
    const pid_t service = spawnProgram(options, environment());
    EXPECT_TRUE(eventually([&] { return access(descriptor().c_str(), F_OK) == 0; })) << "the descriptor is published";
    return service;
  }

  TemporaryDirectory place;
};

}  // namespace quorrel::testing
