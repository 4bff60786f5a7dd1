#include "cli/ServiceClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "core/cliprotocol/QuorrelCLIEndpoint.h"
#include "core/cliprotocol/QuorrelCLIEndpointFiles.h"
#include "core/cliprotocol/QuorrelCLITransportPolicy.h"
#include "platform/json/JsonReader.h"

namespace quorrel::ServiceClient {
namespace {

using Clock = std::chrono::steady_clock;
using Outcome = std::expected<QuorrelCLIResponse, CLIError>;

constexpr std::size_t bytesPerReceive = 1024 * 1024;

std::unexpected<CLIError> transport(std::string message) { return std::unexpected(CLIError::transport(std::move(message))); }
std::unexpected<CLIError> unavailable() { return std::unexpected(CLIError::unavailable()); }

class Socket {
 public:
  Socket() : descriptor_(::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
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

std::expected<void, CLIError> connectToLoopback(const Socket& socket, std::uint16_t port) {
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_port = htons(port);
  address.sin6_addr = in6addr_loopback;
  // A refused loopback port (an app that is gone) answers at once; no time-out is needed.
  while (::connect(socket.descriptor(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (errno != EINTR) return unavailable();
  }
  return {};
}

std::expected<void, CLIError> sendAll(const Socket& socket, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(socket.descriptor(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return unavailable();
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

Outcome receiveReply(const Socket& socket, Clock::time_point deadline) {
  std::string buffer;
  // Left uninitialised: the memory a short reply does not reach is then never touched, where
  // clearing the whole chunk would cost each exchange about a millisecond.
  const auto chunk = std::make_unique_for_overwrite<char[]>(bytesPerReceive);
  for (;;) {
    if (!awaitReady(socket.descriptor(), POLLIN, deadline)) return transport("Timed out waiting for a response from Quorrel.");
    const ssize_t received = ::recv(socket.descriptor(), chunk.get(), bytesPerReceive, 0);
    if (received < 0 && errno == EINTR) continue;
    if (received < 0) return unavailable();
    const std::size_t searchedBefore = buffer.size();
    buffer.append(chunk.get(), static_cast<std::size_t>(received));
    if (buffer.size() > replyByteBound) return transport("Quorrel response exceeded the 32 MiB safety bound.");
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

}  // namespace

Outcome send(const QuorrelCLIRequest& request, const std::optional<std::string>& serviceDirectory,
             std::chrono::milliseconds replyTimeout) {
  if (!serviceDirectory) return unavailable();
  auto descriptor = QuorrelCLIEndpointFiles::readDescriptor(*serviceDirectory);
  if (!descriptor) {
    if (descriptor.error().code == QuorrelCLIEndpointError::Code::unsupportedProtocol) {
      return transport("Quorrel CLI endpoint uses an unsupported protocol version.");
    }
    return unavailable();
  }
  QuorrelCLIRequest authorized = request;
  authorized.authorization = descriptor->authorization;
  std::string line;
  try {
    line = authorized.toJson().dump() + '\n';
  } catch (const nlohmann::json::exception&) {
    return transport("Could not encode CLI request.");
  }
  const Socket socket;
  if (socket.descriptor() < 0) return unavailable();
  // Bounds the connect and the send too, should the app's listening queue or buffer be full.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(replyTimeout);
  const timeval sendLimit{seconds.count(), static_cast<suseconds_t>((replyTimeout - seconds).count() * 1000)};
  ::setsockopt(socket.descriptor(), SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
  if (auto connected = connectToLoopback(socket, descriptor->port); !connected) return std::unexpected(connected.error());
  if (auto sent = sendAll(socket, line); !sent) return std::unexpected(sent.error());
  auto reply = receiveReply(socket, Clock::now() + replyTimeout);
  if (reply && answeredByOtherInstance(*reply, *descriptor)) {
    return transport("Quorrel CLI endpoint is stale: another process answered on its port.");
  }
  return reply;
}

Outcome send(const QuorrelCLIRequest& request) {
  return send(request, QuorrelCLIEndpoint::serviceDirectory(),
              std::chrono::seconds(QuorrelCLITransportPolicy::replyTimeoutSeconds(request.command)));
}

}  // namespace quorrel::ServiceClient
