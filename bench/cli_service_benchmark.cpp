// How quickly the app's local CLI service answers over loopback: a "health" exchange (answered
// off the main thread) while the main queue runs and while it is held busy, a routed command that
// goes through the main queue to a handler that answers at once, and health exchanges from eight
// clients at once. Each exchange is timed from connect to the closed connection. Prints the figures
// as one JSON object on the last line.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Quorrel/cliservice/QuorrelCLIService.h"
#include "core/cliprotocol/QuorrelCLIEndpointFiles.h"
#include "core/cliprotocol/QuorrelCLIExchangeProof.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/json/JsonText.h"

namespace {

using namespace quorrel;

constexpr int kExchanges = 2000;
constexpr int kConcurrentClients = 8;
constexpr int kExchangesPerClient = 500;

// Answers every command with "ok" at once.
class ImmediateHandlers final : public QuorrelCLICommandHandling {
 public:
  void handle(QuorrelCLICommand, const QuorrelCLIRequest& request, std::stop_token, QuorrelCLIReply reply) override {
    QuorrelCLIResponse response;
    response.version = 2;
    response.requestID = request.requestID;
    response.ok = true;
    response.code = "ok";
    response.appRunning = true;
    reply(std::move(response));
  }
};

// One whole exchange: connect, send the line, read until the service closes. Microseconds.
double exchangeMicroseconds(std::uint16_t port, const std::string& line) {
  const auto start = std::chrono::steady_clock::now();
  const int socket = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_addr = in6addr_loopback;
  address.sin6_port = htons(port);
  if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::send(socket, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) {
    std::perror("exchange");
    std::abort();
  }
  std::string reply;
  char chunk[4096];
  for (ssize_t count; (count = ::recv(socket, chunk, sizeof chunk, 0)) > 0;) reply.append(chunk, static_cast<std::size_t>(count));
  ::close(socket);
  if (reply.find("\"ok\":true") == std::string::npos) {
    std::fprintf(stderr, "unexpected reply: %s\n", reply.c_str());
    std::abort();
  }
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

struct Percentiles {
  double median;
  double p99;
};

Percentiles percentiles(std::vector<double> times) {
  std::ranges::sort(times);
  return {times[times.size() / 2], times[times.size() * 99 / 100]};
}

Percentiles timeExchanges(std::uint16_t port, const std::string& line) {
  std::vector<double> times;
  for (int run = 0; run < kExchanges; ++run) times.push_back(exchangeMicroseconds(port, line));
  return percentiles(std::move(times));
}

// A request proving `secret` for `port`, as the tool sends it (one nonce serves every run).
std::string requestLine(const std::string& command, const std::string& secret, std::uint16_t port) {
  QuorrelCLIRequest request;
  request.version = 2;
  request.requestID = "BENCH";
  request.command = command;
  request.nonce = QuorrelCLIExchangeProof::newNonce();
  request.authorization = QuorrelCLIExchangeProof::requestProof(secret, port, *request.nonce);
  return jsonText(request.toJson()) + "\n";
}

}  // namespace

int main() {
  std::string folder = (std::filesystem::temp_directory_path() / "quorrel-cli-bench-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) return 1;
  MainQueue mainQueue;
  ManualClock clock;  // supervision never runs: the benchmark measures the exchanges only
  auto service = QuorrelCLIService::create({
      .handlers = std::make_shared<ImmediateHandlers>(),
      .analyticsAvailable = false,
      .analyticsActivity = nullptr,
      .instance = QuorrelCLIInstanceIdentity::startingAt(std::chrono::system_clock::now()),
      .serviceDirectory = folder + "/Quorrel",
      .ownership = nullptr,
      .mainQueue = mainQueue,
      .clock = clock,
      .events = nullptr,
      .fastState = [] { return QuorrelCLIFastState{"standard", false}; },
      .listenerLimits = {},
  });
  service->start();
  if (!mainQueue.drainUntil([&] { return service->listenerPort().has_value(); }, std::chrono::seconds(10))) return 1;
  const std::uint16_t port = *service->listenerPort();
  const std::string health = requestLine("health", service->authorization(), port);
  const std::string routed = requestLine("settings.refresh-rate.get", service->authorization(), port);

  std::atomic<bool> draining = true;
  std::thread mainThread([&] {
    while (draining) mainQueue.drainUntil([&] { return !draining; }, std::chrono::milliseconds(50));
  });
  const Percentiles healthFigures = timeExchanges(port, health);
  const Percentiles routedFigures = timeExchanges(port, routed);

  const auto concurrentStart = std::chrono::steady_clock::now();
  std::vector<std::thread> clients;
  for (int client = 0; client < kConcurrentClients; ++client) {
    clients.emplace_back([&] {
      for (int run = 0; run < kExchangesPerClient; ++run) exchangeMicroseconds(port, health);
    });
  }
  for (auto& client : clients) client.join();
  const double concurrentSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - concurrentStart).count();
  draining = false;
  mainThread.join();

  // The main queue is not drained from here on: an app whose main thread is busy.
  const Percentiles busyFigures = timeExchanges(port, health);

  service->stop();
  bool stopped = false;
  service->registrar().stop([&stopped] { stopped = true; });
  mainQueue.drainUntil([&] { return stopped; }, std::chrono::seconds(10));
  std::filesystem::remove_all(folder);

  std::printf(
      "{\"health_median_us\":%.1f,\"health_p99_us\":%.1f,\"health_main_busy_median_us\":%.1f,"
      "\"health_main_busy_p99_us\":%.1f,\"routed_median_us\":%.1f,\"routed_p99_us\":%.1f,"
      "\"concurrent_clients\":%d,\"concurrent_health_exchanges_per_second\":%.0f}\n",
      healthFigures.median, healthFigures.p99, busyFigures.median, busyFigures.p99, routedFigures.median,
      routedFigures.p99, kConcurrentClients, kConcurrentClients * kExchangesPerClient / concurrentSeconds);
  return 0;
}
