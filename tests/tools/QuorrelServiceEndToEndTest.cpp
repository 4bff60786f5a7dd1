#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/ToolPaths.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel::testing {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// Generous: the machine running the tests may be busy; each wait ends as soon as its condition holds.
constexpr auto kPatience = 60s;

// A private runtime, home and settings folder each, so the run meets no other service and leaves
// nothing behind.
std::vector<std::string> privateEnvironment(const TemporaryDirectory& place) {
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

// Starts `arguments` with `environment`, its standard output into `outputFd` when given; -1 on
// failure.
pid_t spawnProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                   std::optional<int> outputFd = std::nullopt) {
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
std::optional<int> exitStatusOf(pid_t child) {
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
};

// Runs the real `quorrel` tool and collects what it prints on standard output.
ToolRun runTool(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    return {};
  }
  std::vector<std::string> command{QUORREL_TOOL_PATH};
  command.insert(command.end(), arguments.begin(), arguments.end());
  const pid_t child = spawnProgram(command, environment, pipeFds[1]);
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
  return run;
}

bool lockIsFree(const std::string& lockPath) {
  const int fd = open(lockPath.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    return true;  // no lock file: nobody holds it
  }
  const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return free;
}

// The whole road: the service scanning a folder, the real tool asking it, a clean stop.
TEST(QuorrelServiceEndToEndTest, ServesHealthRefusesWhatItCannotServeAndCleansUpOnSigterm) {
  TemporaryDirectory place;
  ASSERT_EQ(mkdir((place / "run").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((place / "home").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((place / "scanned").c_str(), 0755), 0);
  place.writeFile("scanned/file.txt", std::string(4096, 'x'));
  // What a write of a starting scan left when a crash cut it short, two days ago.
  const std::string baselines = place / "home/data/Quorrel/baselines";
  std::filesystem::create_directories(baselines + "/path__data");
  const std::string leftover =
      place.writeFile("home/data/Quorrel/baselines/path__data/.000001765000000000000.0B1C8F0E-2F36-4B8E-9C1A-6D2E4F5A7B90.qrbase.tmp");
  const timespec twoDaysAgo{::time(nullptr) - 2 * 86'400, 0};
  const timespec times[2] = {twoDaysAgo, twoDaysAgo};
  ASSERT_EQ(utimensat(AT_FDCWD, leftover.c_str(), times, 0), 0);
  const auto environment = privateEnvironment(place);
  const std::string descriptor = place / "run/quorrel/cli-v1.json";
  const std::string lock = place / "run/quorrel/cli-v1.lock";

  const pid_t service = spawnProgram({QUORREL_SERVICE_PATH, place / "scanned"}, environment);
  ASSERT_GT(service, 0);
  const ChildReaper reaper{service};
  ASSERT_TRUE(eventually([&] { return access(descriptor.c_str(), F_OK) == 0; })) << "the descriptor is published";

  EXPECT_TRUE(eventually([&] { return access(leftover.c_str(), F_OK) != 0; }))
      << "the starting scans' upkeep runs its start-up clean-up";

  const ToolRun health = runTool({"health", "--json"}, environment);
  EXPECT_EQ(health.exitStatus, 0) << health.output;
  const auto reply = nlohmann::json::parse(health.output, nullptr, false);
  ASSERT_TRUE(reply.is_object()) << health.output;
  EXPECT_EQ(reply.value("ok", false), true) << health.output;
  EXPECT_EQ(reply.value("instance", nlohmann::json::object()).value("processID", 0), service)
      << "the answer came from this service";

  // A command whose handler lives in the app is refused, never answered with a made-up success.
  const ToolRun status = runTool({"status", "--json"}, environment);
  EXPECT_NE(status.exitStatus, 0) << status.output;
  const auto refusal = nlohmann::json::parse(status.output, nullptr, false);
  EXPECT_EQ(refusal.value("code", ""), "command_unavailable") << status.output;

  ASSERT_EQ(kill(service, SIGTERM), 0);
  EXPECT_EQ(exitStatusOf(service), 0);
  EXPECT_NE(access(descriptor.c_str(), F_OK), 0) << "the descriptor is removed";
  EXPECT_TRUE(lockIsFree(lock)) << "the owner lock is given up";
}

}  // namespace
}  // namespace quorrel::testing
