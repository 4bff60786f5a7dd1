// How quickly the `quorrel` tool answers: `quorrel --version`, and `quorrel health --json`
// against a loopback server that answers at once, each timed as a whole process from spawn to
// exit, beside `true` in the same run. The three take turns, so that a change in the machine's
// load reaches all alike. Prints the medians as one JSON object on the last line.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/cliprotocol/QuorrelCLIExchangeProof.h"

extern char** environ;

namespace {

constexpr int runs = 61;

double runMilliseconds(const std::vector<const char*>& arguments) {
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const char* argument : arguments) argv.push_back(const_cast<char*>(argument));
  argv.push_back(nullptr);
  if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) std::abort();
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s exited with %d\n", arguments[0], status);
    std::abort();
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> times) {
  std::ranges::sort(times);
  return times[times.size() / 2];
}

// Answers every connection with one accepted health reply, for as long as the benchmark runs.
struct HealthServer {
  int listener = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  std::uint16_t port = 0;
  std::thread thread;

  HealthServer() {
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener, 16) != 0) std::abort();
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin6_port);
    thread = std::thread([this] {
      for (int served = 0; served < runs; ++served) {
        const int connection = ::accept(listener, nullptr, nullptr);
        if (connection < 0) return;
        // Reads up to the request's line feed, as the app does, and proves its nonce before
        // answering.
        std::string request;
        char chunk[4096];
        ssize_t received = 0;
        while (request.find('\n') == std::string::npos &&
               (received = ::recv(connection, chunk, sizeof chunk, 0)) > 0) {
          request.append(chunk, static_cast<std::size_t>(received));
        }
        const auto json = nlohmann::json::parse(request.substr(0, request.find('\n')), nullptr, false);
        const std::string nonce = json.is_object() ? json.value("nonce", "") : "";
        const std::string reply = R"({"version":2,"requestID":"R","ok":true,"code":"healthy","appRunning":true,)"
                                  R"("volumes":[],"proof":")" +
                                  quorrel::QuorrelCLIExchangeProof::replyProof("bench", port, nonce) + "\"}\n";
        ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
        ::close(connection);
      }
    });
  }
  ~HealthServer() {
    thread.join();
    ::close(listener);
  }
};

}  // namespace

int main() {
  char folder[] = "/tmp/quorrel-cli-bench-XXXXXX";
  if (::mkdtemp(folder) == nullptr) return 1;
  const std::string runtime = std::string(folder) + "/quorrel";
  ::mkdir(runtime.c_str(), 0700);
  ::setenv("XDG_RUNTIME_DIR", folder, 1);

  std::vector<double> baselineTimes, versionTimes, healthTimes;
  {
    HealthServer server;
    const std::string descriptor = runtime + "/cli-v1.json";
    std::ofstream(descriptor) << R"({"version":2,"port":)" << server.port << R"(,"authorization":"bench"})";
    ::chmod(descriptor.c_str(), 0600);
    for (int run = 0; run < runs; ++run) {
      baselineTimes.push_back(runMilliseconds({"true"}));
      versionTimes.push_back(runMilliseconds({QUORREL_TOOL_PATH, "--version"}));
      healthTimes.push_back(runMilliseconds({QUORREL_TOOL_PATH, "health", "--json"}));
    }
  }
  std::filesystem::remove_all(folder);
  const double baseline = median(baselineTimes);
  const double version = median(versionTimes);
  const double health = median(healthTimes);
  std::printf(
      "{\"runs\":%d,\"true_median_ms\":%.3f,\"version_median_ms\":%.3f,\"health_median_ms\":%.3f,"
      "\"version_over_true_ms\":%.3f,\"health_over_true_ms\":%.3f}\n",
      runs, baseline, version, health, version - baseline, health - baseline);
}
