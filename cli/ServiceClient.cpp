#include "cli/ServiceClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <random>
#include <thread>

#include "cli/AppProcesses.h"
#include "core/cliprotocol/QuorrelCLIEndpoint.h"
#include "core/cliprotocol/QuorrelCLIEndpointFiles.h"
#include "core/cliprotocol/QuorrelCLIExchangeProof.h"
#include "platform/format/DisplayText.h"
#include "core/cliprotocol/QuorrelCLITransportPolicy.h"
#include "platform/json/JsonReader.h"

namespace quorrel::ServiceClient {
namespace {

using Clock = std::chrono::steady_clock;
using Outcome = std::expected<QuorrelCLIResponse, CLIError>;

constexpr std::size_t bytesPerReceive = 1024 * 1024;

std::unexpected<CLIError> transport(std::string message) { return std::unexpected(CLIError::transport(std::move(message))); }
std::unexpected<CLIError> unavailable() { return std::unexpected(CLIError::unavailable()); }

// Why one attempt ended without a reply, when trying again may help.
enum class TurnedAway { refused, closed };

using AttemptOutcome = std::expected<Outcome, TurnedAway>;

// An attempt that ends the exchange with a failure trying again would not mend.
AttemptOutcome ended(std::string message) { return Outcome(transport(std::move(message))); }

class Socket {
 public:
  Socket() : descriptor_(::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    // Closing resets the connection, also when the process is interrupted: the service tells a
    // client that left (its command is cancelled) from one that only closed its sending side.
    const linger resetOnClose{1, 0};
    ::setsockopt(descriptor_, SOL_SOCKET, SO_LINGER, &resetOnClose, sizeof resetOnClose);
  }
  ~Socket() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int descriptor() const { return descriptor_; }

 private:
  int descriptor_;
};

// Waits until `descriptor` is ready for `events` or the deadline passes; false on time-out.
bool awaitReady(int descriptor, short events, Clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd entry{descriptor, events, 0};
    const int ready = ::poll(&entry, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 60'000)));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return true;  // let the following call report the error
  }
}

std::expected<void, TurnedAway> connectToLoopback(const Socket& socket, std::uint16_t port) {
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_port = htons(port);
  address.sin6_addr = in6addr_loopback;
  // A refused loopback port (no listener) answers at once; no time-out is needed.
  while (::connect(socket.descriptor(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (errno == EINTR) continue;
    return std::unexpected(errno == ECONNREFUSED ? TurnedAway::refused : TurnedAway::closed);
  }
  return {};
}

std::expected<void, TurnedAway> sendAll(const Socket& socket, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(socket.descriptor(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return std::unexpected(TurnedAway::closed);
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return {};
}

Outcome decodedReply(std::string_view line) {
  if (line.empty()) return transport("Quorrel returned an empty response.");
  auto json = parseJson(line);
  if (!json) return transport("Quorrel returned an invalid response.");
  auto reply = QuorrelCLIResponse::fromJson(*json);
  if (!reply) return transport("Quorrel returned an invalid response.");
  return std::move(*reply);
}

AttemptOutcome receiveReply(const Socket& socket, Clock::time_point deadline) {
  std::string buffer;
  // Left uninitialised: the memory a short reply does not reach is then never touched, where
  // clearing the whole chunk would cost each exchange about a millisecond.
  const auto chunk = std::make_unique_for_overwrite<char[]>(bytesPerReceive);
  for (;;) {
    if (!awaitReady(socket.descriptor(), POLLIN, deadline)) return ended("Timed out waiting for a response from Quorrel.");
    const ssize_t received = ::recv(socket.descriptor(), chunk.get(), bytesPerReceive, 0);
    if (received < 0 && errno == EINTR) continue;
    // Closed or reset before a byte of reply: the service turned the connection away.
    if (received < 0 && buffer.empty()) return std::unexpected(TurnedAway::closed);
    if (received < 0) return ended("Quorrel closed the connection in the middle of its response.");
    if (received == 0 && buffer.empty()) return std::unexpected(TurnedAway::closed);
    const std::size_t searchedBefore = buffer.size();
    buffer.append(chunk.get(), static_cast<std::size_t>(received));
    if (buffer.size() > replyByteBound) return ended("Quorrel response exceeded the 32 MiB safety bound.");
    const auto lineEnd = buffer.find('\n', searchedBefore);
    if (lineEnd != std::string::npos) return decodedReply(std::string_view(buffer).substr(0, lineEnd));
    if (received == 0) return decodedReply(buffer);  // closed without a line feed: the whole is the reply
  }
}

// A reply from another instance than the descriptor names came through a port that a later
// process took over: its answer is not about the app the user means.
bool answeredByOtherInstance(const QuorrelCLIResponse& reply, const QuorrelCLIEndpointDescriptor& descriptor) {
  return descriptor.instance && reply.instance && reply.instance->instanceID != descriptor.instance->instanceID;
}

// Why a reply without the proof is refused, naming the process the descriptor names.
std::string unprovenReplyMessage(const QuorrelCLIEndpointDescriptor& descriptor) {
  std::string named;
  if (descriptor.instance && descriptor.instance->processID > 0) {
    const std::int32_t processID = descriptor.instance->processID;
    const auto executable = AppProcesses::executableName(processID);
    named = " Its endpoint names process " + std::to_string(processID) +
            (executable ? ", which runs " + escapedForDisplay(*executable)
                        : ", which is not running or belongs to another user") +
            ".";
  }
  return "Refused the reply on port " + std::to_string(descriptor.port) +
         ": the process answering there could not prove that it is the Quorrel that published the endpoint." + named +
         " Quorrel may have quit without cleaning up; start Quorrel, then retry.";
}

// One connection: the reply, a failure that ends the exchange, or why it was turned away.
AttemptOutcome exchangeOnce(const QuorrelCLIRequest& request, const QuorrelCLIEndpointDescriptor& descriptor,
                            std::chrono::milliseconds replyTimeout) {
  QuorrelCLIRequest proven = request;
  proven.nonce = QuorrelCLIExchangeProof::newNonce();
  proven.authorization = QuorrelCLIExchangeProof::requestProof(descriptor.authorization, descriptor.port, *proven.nonce);
  std::string line;
  try {
    line = proven.toJson().dump() + '\n';
  } catch (const nlohmann::json::exception&) {
    return ended("Could not encode CLI request.");
  }
  const Socket socket;
  if (socket.descriptor() < 0) return ended("Could not open a socket to reach Quorrel.");
  // Bounds the connect and the send too, should the app's listening queue or buffer be full.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(replyTimeout);
  const timeval sendLimit{seconds.count(), static_cast<suseconds_t>((replyTimeout - seconds).count() * 1000)};
  ::setsockopt(socket.descriptor(), SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
  if (auto connected = connectToLoopback(socket, descriptor.port); !connected) return std::unexpected(connected.error());
  if (auto sent = sendAll(socket, line); !sent) return std::unexpected(sent.error());
  auto received = receiveReply(socket, Clock::now() + replyTimeout);
  if (!received || !*received) return received;
  QuorrelCLIResponse& reply = **received;
  const std::string expected = QuorrelCLIExchangeProof::replyProof(descriptor.authorization, descriptor.port, *proven.nonce);
  if (!reply.proof || !QuorrelCLIExchangeProof::sameProof(*reply.proof, expected)) {
    return ended(unprovenReplyMessage(descriptor));
  }
  reply.proof.reset();
  if (answeredByOtherInstance(reply, descriptor)) {
    return ended("Quorrel CLI endpoint is stale: another process answered on its port.");
  }
  return received;
}

// The proof runs one way at a time: a request proves the tool, only its reply proves the app. So
// that a process holding the port without the secret (one that took it over after the app died)
// never reads a command or its paths, the app first proves itself on a "health" exchange, which
// carries nothing of the user's, and only then is the request itself sent.
AttemptOutcome attempt(const QuorrelCLIRequest& request, const QuorrelCLIEndpointDescriptor& descriptor,
                       std::chrono::milliseconds replyTimeout) {
  if (request.command != "health") {
    QuorrelCLIRequest probe;
    probe.version = request.version;
    probe.requestID = request.requestID;
    probe.command = "health";
    auto proven = exchangeOnce(probe, descriptor, replyTimeout);
    if (!proven || !*proven) {
      return proven;
    }
  }
  return exchangeOnce(request, descriptor, replyTimeout);
}

std::chrono::milliseconds pauseBefore(int attemptIndex, const RetryPolicy& retry) {
  const auto base = retry.firstPause * (1 << std::min(attemptIndex - 1, 16));
  std::random_device entropy;
  std::uniform_int_distribution<std::int64_t> spread(0, base.count());
  return base + std::chrono::milliseconds(spread(entropy));
}

}  // namespace

Outcome send(const QuorrelCLIRequest& request, const std::optional<std::string>& serviceDirectory,
             std::chrono::milliseconds replyTimeout, RetryPolicy retry) {
  if (!serviceDirectory) return unavailable();
  TurnedAway last = TurnedAway::refused;
  for (int index = 0; index < std::max(retry.attempts, 1); ++index) {
    if (index > 0) std::this_thread::sleep_for(pauseBefore(index, retry));
    // Read afresh each time: a restarted listener publishes another port.
    auto descriptor = QuorrelCLIEndpointFiles::readDescriptor(*serviceDirectory);
    if (!descriptor) {
      if (descriptor.error().code == QuorrelCLIEndpointError::Code::unsupportedProtocol) {
        return transport("Quorrel CLI endpoint uses an unsupported protocol version.");
      }
      return unavailable();
    }
    auto outcome = attempt(request, *descriptor, replyTimeout);
    if (outcome) return std::move(*outcome);
    last = outcome.error();
  }
  if (last == TurnedAway::refused) return unavailable();
  return transport("Quorrel is running but its CLI service is busy: it closed the connection without a reply " +
                   std::to_string(std::max(retry.attempts, 1)) + " times. Retry shortly.");
}

Outcome send(const QuorrelCLIRequest& request) {
  return send(request, QuorrelCLIEndpoint::serviceDirectory(),
              std::chrono::seconds(QuorrelCLITransportPolicy::replyTimeoutSeconds(request.command)));
}

}  // namespace quorrel::ServiceClient
