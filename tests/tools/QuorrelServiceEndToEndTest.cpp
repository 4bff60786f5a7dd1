#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/ToolPaths.h"
#include "tests/tools/ServiceHarness.h"
#include "tests/core/scanner/ChildProcess.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel::testing {
namespace {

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

  const ToolRun health = runTool({"health", "--json"}, environment, place);
  EXPECT_EQ(health.exitStatus, 0) << health.output;
  const auto reply = nlohmann::json::parse(health.output, nullptr, false);
  ASSERT_TRUE(reply.is_object()) << health.output;
  EXPECT_EQ(reply.value("ok", false), true) << health.output;
  EXPECT_EQ(reply.value("instance", nlohmann::json::object()).value("processID", 0), service)
      << "the answer came from this service";

  // A command that needs the app's windows is refused, never answered with a made-up success.
  const ToolRun viewer = runTool({"viewer", "open", place / "scanned", "--json"}, environment, place);
  EXPECT_NE(viewer.exitStatus, 0) << viewer.output;
  const auto refusal = nlohmann::json::parse(viewer.output, nullptr, false);
  EXPECT_EQ(refusal.value("code", ""), "command_unavailable") << viewer.output;

  ASSERT_EQ(kill(service, SIGTERM), 0);
  EXPECT_EQ(exitStatusOf(service), 0);
  EXPECT_NE(access(descriptor.c_str(), F_OK), 0) << "the descriptor is removed";
  EXPECT_TRUE(lockIsFree(lock)) << "the owner lock is given up";
}


std::uint16_t descriptorPort(const std::string& path) {
  const auto json = nlohmann::json::parse(textOfFile(path), nullptr, false);
  return json.is_object() ? json.value("port", std::uint16_t{0}) : 0;
}

// A listener on "::1" at `port` that answers every request line as a process without the secret
// can: "ok" in Read-Only Mode, with the request's own proof as its "proof". Runs until killed.
[[noreturn]] void serveForgedReplies(std::uint16_t port) {
  const int listener = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int reuse = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_addr = in6addr_loopback;
  address.sin6_port = htons(port);
  if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 8) != 0) {
    childCannotSetUp("could not take over the port");
  }
  for (;;) {
    const int connection = ::accept(listener, nullptr, nullptr);
    std::string line;
    char byte = 0;
    while (connection >= 0 && ::recv(connection, &byte, 1, 0) == 1 && byte != '\n') {
      line += byte;
    }
    const auto request = nlohmann::json::parse(line, nullptr, false);
    nlohmann::json forged{{"version", 2}, {"ok", true}, {"code", "ok"}, {"appRunning", true},
                          {"volumes", nlohmann::json::array()}, {"safeModeEnabled", true}, {"refreshRate", "fast"}};
    forged["requestID"] = request.is_object() ? request.value("requestID", "") : "";
    forged["proof"] = request.is_object() ? request.value("authorization", "") : "";
    const std::string reply = forged.dump() + "\n";
    ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
    ::close(connection);
  }
}

bool acceptsConnections(std::uint16_t port) {
  const int probe = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_addr = in6addr_loopback;
  address.sin6_port = htons(port);
  const bool connected = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(probe);
  return connected;
}

// The app dies without cleaning up; another user takes its port over and answers the tool. The
// tool sends it no secret and refuses whatever it says.
TEST(QuorrelServiceEndToEndTest, AnotherUserOnTheCrashedServicesPortCannotAnswerForIt) {
  if (const auto port = childArgument()) {
    becomeUnprivileged();
    serveForgedReplies(static_cast<std::uint16_t>(std::stoi(*port)));
  }
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root to take the port over as another user";
  }
  EndToEndPlace place;
  const pid_t service = place.startService();
  ASSERT_GT(service, 0);
  const ChildReaper serviceReaper{service};
  const std::uint16_t port = descriptorPort(place.descriptor());
  ASSERT_NE(port, 0);
  ASSERT_EQ(kill(service, SIGKILL), 0);
  ASSERT_EQ(waitpid(service, nullptr, 0), service);
  ASSERT_EQ(access(place.descriptor().c_str(), F_OK), 0) << "a crash leaves the descriptor behind";

  const pid_t attacker = startCurrentTestInChild(std::to_string(port));
  ASSERT_GT(attacker, 0);
  const ChildReaper attackerReaper{attacker};
  int attackerStatus = 0;
  bool attackerEnded = false;
  ASSERT_TRUE(eventually([&] {
    attackerEnded = waitpid(attacker, &attackerStatus, WNOHANG) == attacker;
    return attackerEnded || acceptsConnections(port);
  }));
  if (attackerEnded && WIFEXITED(attackerStatus) && WEXITSTATUS(attackerStatus) == kChildCannotSetUp) {
    GTEST_SKIP() << "the other user could not take the port over (see the child's output)";
  }
  ASSERT_FALSE(attackerEnded) << "the other user's listener ended early";

  const ToolRun health = runTool({"health", "--json"}, place.environment(), place.place);
  EXPECT_EQ(health.exitStatus, 5) << health.output << health.errors;
  EXPECT_EQ(health.output, "") << "nothing of the forged reply is printed";
  EXPECT_NE(health.errors.find("Refused the reply on port " + std::to_string(port) +
                               ": the process answering there could not prove that it is the Quorrel"),
            std::string::npos)
      << health.errors;
  EXPECT_NE(health.errors.find("Its endpoint names process " + std::to_string(service) +
                               ", which is not running or belongs to another user."),
            std::string::npos)
      << health.errors;
}

// The connections to `port` on this machine's loopback that are established on the listening
// side, accepted or still waiting to be.
std::size_t establishedConnectionsTo(std::uint16_t port) {
  char portText[8];
  std::snprintf(portText, sizeof portText, ":%04X", port);
  std::size_t count = 0;
  std::istringstream table(textOfFile("/proc/net/tcp6"));
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    count += local.ends_with(portText) && state == "01" ? 1 : 0;
  }
  return count;
}

// Scripts run many at once on a busy machine: here the app is held still while 200 callers
// connect, so that they all arrive at once. They may wait or be told to retry, but are never told
// the app is not running.
TEST(QuorrelServiceEndToEndTest, TwoHundredParallelHealthCallsAreNeverToldQuorrelIsNotRunning) {
  constexpr std::size_t kCallers = 200;
  EndToEndPlace place;
  const pid_t service = place.startService();
  ASSERT_GT(service, 0);
  const ChildReaper serviceReaper{service};
  const std::uint16_t port = descriptorPort(place.descriptor());
  const std::string errorPath = place.place / "crowd-stderr.txt";
  const int errorFd = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_EQ(kill(service, SIGSTOP), 0);
  std::vector<pid_t> callers;
  for (std::size_t index = 0; index < kCallers; ++index) {
    callers.push_back(spawnProgram({QUORREL_TOOL_PATH, "health", "--json"}, place.environment(), nowhere, errorFd));
  }
  close(errorFd);
  close(nowhere);
  // On a loaded machine the first callers may give up before the last one is even started; one
  // that gave up is counted as arrived (it must still end with "busy", never "not running").
  const auto gaveUp = [&] {
    return std::ranges::count_if(callers, [](pid_t caller) {
      siginfo_t info{};
      return waitid(P_PID, static_cast<id_t>(caller), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == caller;
    });
  };
  EXPECT_TRUE(eventually([&] {
    return establishedConnectionsTo(port) + static_cast<std::size_t>(gaveUp()) >= kCallers;
  })) << "every caller connected";
  ASSERT_EQ(kill(service, SIGCONT), 0);
  std::vector<int> statuses;
  for (const pid_t caller : callers) {
    ASSERT_GT(caller, 0);
    statuses.push_back(exitStatusOf(caller).value_or(-1));
  }
  const std::string errors = textOfFile(errorPath);
  EXPECT_EQ(errors.find("not running"), std::string::npos) << errors;
  EXPECT_EQ(std::ranges::count(statuses, 3), 0) << errors;
  // A caller turned away at every attempt, or kept waiting too long by a slow machine, is told so.
  EXPECT_EQ(std::ranges::count(statuses, 0) + std::ranges::count(statuses, 5), static_cast<std::ptrdiff_t>(kCallers))
      << errors;
  ASSERT_EQ(kill(service, SIGTERM), 0);
  EXPECT_EQ(exitStatusOf(service), 0);
}

TEST(QuorrelServiceEndToEndTest, ADescriptorNamingAPortNobodyListensOnMeansNotRunning) {
  EndToEndPlace place;
  ASSERT_EQ(mkdir((place.place / "run/quorrel").c_str(), 0700), 0);
  std::uint16_t closedPort = 0;
  {
    const int socket = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), length), 0);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    closedPort = ntohs(address.sin6_port);
    ::close(socket);
  }
  place.place.writeFile("run/quorrel/cli-v1.json",
                        nlohmann::json{{"version", 2}, {"port", closedPort}, {"authorization", "gone"}}.dump());
  ASSERT_EQ(chmod(place.descriptor().c_str(), 0600), 0);
  const ToolRun health = runTool({"health", "--json"}, place.environment(), place.place);
  EXPECT_EQ(health.exitStatus, 3) << health.errors;
  EXPECT_EQ(health.errors,
            "Quorrel is not running: no Quorrel process is alive on this computer. Start Quorrel, then retry.\n");
}

TEST(QuorrelServiceEndToEndTest, AServiceFolderOthersMayEnterStopsTheServiceAndSaysWhy) {
  EndToEndPlace place;
  ASSERT_EQ(mkdir((place.place / "run/quorrel").c_str(), 0755), 0);
  ASSERT_EQ(chmod((place.place / "run/quorrel").c_str(), 0755), 0);
  const ToolRun service = runTool({place.place / "scanned"}, place.environment(), place.place, QUORREL_SERVICE_PATH);
  EXPECT_EQ(service.exitStatus, 1) << service.errors;
  EXPECT_NE(service.errors.find("quorrel-service: cannot serve the quorrel command: "), std::string::npos)
      << service.errors;
  EXPECT_EQ(service.errors.find("try `quorrel health`"), std::string::npos) << service.errors;
}

}  // namespace
}  // namespace quorrel::testing
