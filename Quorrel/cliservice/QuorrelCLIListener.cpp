#include "Quorrel/cliservice/QuorrelCLIListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <map>
#include <mutex>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "Quorrel/cliservice/QuorrelCLIReplies.h"
#include "Quorrel/cliservice/QuorrelCLIRequestFraming.h"
#include "platform/fs/FileDescriptor.h"

namespace quorrel {
namespace {

using SteadyTime = std::chrono::steady_clock::time_point;

constexpr std::string_view kLoopbackName = "::1";
// After too many open files, how long accepting rests so that the loop does not spin.
constexpr std::chrono::milliseconds kAcceptPauseAfterExhaustion{100};

FileError socketError(std::string operation) {
  return FileError::fromErrno(errno, std::move(operation), std::string(kLoopbackName));
}

}  // namespace

struct QuorrelCLIListener::Loop : std::enable_shared_from_this<QuorrelCLIListener::Loop> {
  // One client: its request being read, its command running, its reply being written, or the
  // connection being closed gracefully (bytes the client still sends are read and dropped, so that
  // closing never resets the connection under a reply the client has not read yet).
  struct Connection {
    enum class Phase { reading, processing, writing, draining };

    FileDescriptor socket;
    Phase phase = Phase::reading;
    SteadyTime deadline;
    std::string received;
    bool endOfInput = false;
    bool proven = false;  // its request proved the secret
    std::stop_source cancel;
    std::string outgoing;
    std::size_t sent = 0;

    short pollEvents() const {
      switch (phase) {
        case Phase::reading:
        case Phase::draining:
          return POLLIN | POLLRDHUP;
        case Phase::processing:
          // Only errors and hang-ups, which poll always reports: the end of the client's input
          // says nothing, since a client may close its sending side and wait for the reply. A
          // reset, which the tool sends whenever it leaves, shows as an error.
          return 0;
        case Phase::writing:
          return POLLOUT;
      }
      return 0;
    }
  };

  Loop(FileDescriptor listeningSocket, std::uint16_t listeningPort, FileDescriptor wakeEvent,
       std::shared_ptr<const QuorrelCLIConnectionProcessor> requestProcessor, QuorrelCLIListenerLimits connectionLimits,
       FailureHandler failureHandler)
      : listening(std::move(listeningSocket)),
        port(listeningPort),
        wake(std::move(wakeEvent)),
        processor(std::move(requestProcessor)),
        limits(connectionLimits),
        onFailure(std::move(failureHandler)) {}

  // Any thread: hands a command's reply to the loop.
  void deliver(std::uint64_t id, QuorrelCLIResponse response) {
    {
      const std::scoped_lock lock(mutex);
      if (stopping) {
        return;
      }
      replies.emplace_back(id, std::move(response));
    }
    wakeUp();
  }

  void requestStop() {
    {
      const std::scoped_lock lock(mutex);
      stopping = true;
    }
    wakeUp();
  }

  void wakeUp() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(wake.get(), &one, sizeof one);
  }

  bool isStopping() {
    const std::scoped_lock lock(mutex);
    return stopping;
  }

  void run() {
    std::vector<pollfd> polled;
    std::vector<std::uint64_t> polledIDs;
    while (!isStopping()) {
      polled.assign({pollfd{wake.get(), POLLIN, 0}, pollfd{acceptingNow() ? listening.get() : -1, POLLIN, 0}});
      polledIDs.clear();
      for (const auto& [id, connection] : connections) {
        polled.push_back(pollfd{connection.socket.get(), connection.pollEvents(), 0});
        polledIDs.push_back(id);
      }
      if (::poll(polled.data(), polled.size(), pollTimeout()) < 0) {
        if (errno == EINTR) {
          continue;
        }
        onFailure(socketError("wait for connections on"));
        break;
      }
      if (polled[0].revents != 0) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t ignored = ::read(wake.get(), &count, sizeof count);
      }
      takeReplies();
      for (std::size_t index = 0; index < polledIDs.size(); ++index) {
        if (polled[index + 2].revents != 0) {
          serve(polledIDs[index], polled[index + 2].revents);
        }
      }
      closeExpired();
      if ((polled[1].revents & (POLLERR | POLLNVAL)) != 0) {
        errno = EIO;
        onFailure(socketError("accept connections on"));
        break;
      }
      if ((polled[1].revents & POLLIN) != 0 && !acceptConnections()) {
        break;
      }
    }
    for (auto& [id, connection] : connections) {
      connection.cancel.request_stop();
    }
    connections.clear();
  }

  // Beyond the limit, connections wait in the listening socket's queue until one ends.
  bool acceptingNow() const {
    return connections.size() < limits.maximumConnections && std::chrono::steady_clock::now() >= acceptPausedUntil;
  }

  int pollTimeout() const {
    SteadyTime nearest = SteadyTime::max();
    for (const auto& [id, connection] : connections) {
      if (connection.phase != Connection::Phase::processing) {
        nearest = std::min(nearest, connection.deadline);
      }
    }
    if (acceptPausedUntil > std::chrono::steady_clock::now()) {
      nearest = std::min(nearest, acceptPausedUntil);
    }
    if (nearest == SteadyTime::max()) {
      return -1;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(nearest - std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, INT_MAX));
  }

  // False when the listening socket failed for good.
  bool acceptConnections() {
    for (;;) {
      FileDescriptor socket(::accept4(listening.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
      if (!socket.isOpen()) {
        switch (errno) {
          case EINTR:
          case ECONNABORTED:
          case EPROTO:
          case EPERM:
            continue;
          case EAGAIN:
            return true;
          case EMFILE:
          case ENFILE:
          case ENOBUFS:
          case ENOMEM:
            acceptPausedUntil = std::chrono::steady_clock::now() + kAcceptPauseAfterExhaustion;
            return true;
          default:
            onFailure(socketError("accept connections on"));
            return false;
        }
      }
      makeRoomForUnproven();
      Connection connection;
      connection.socket = std::move(socket);
      connection.deadline = std::chrono::steady_clock::now() + limits.firstLineDeadline;
      const std::uint64_t id = nextID++;
      connections.emplace(id, std::move(connection));
      // The tool sends its request right after connecting: reading it now takes the connection
      // out of the unproven budget before more arrivals could push it out.
      serve(id, POLLIN);
      if (!acceptingNow()) {
        return true;
      }
    }
  }

  // Closes the oldest unproven connections while their budget is spent, so that connections held
  // open idle give way to new ones instead of keeping them out; a client that sends its request
  // at once has it read on arrival and is never among the oldest.
  void makeRoomForUnproven() {
    std::size_t unproven = 0;
    for (const auto& [id, connection] : connections) {
      unproven += connection.proven ? 0 : 1;
    }
    for (auto entry = connections.begin(); entry != connections.end() && unproven >= limits.maximumUnprovenConnections;) {
      if (entry->second.proven) {
        ++entry;
        continue;
      }
      entry->second.cancel.request_stop();
      entry = connections.erase(entry);
      --unproven;
    }
  }

  void takeReplies() {
    std::vector<std::pair<std::uint64_t, QuorrelCLIResponse>> ready;
    {
      const std::scoped_lock lock(mutex);
      ready.swap(replies);
    }
    for (auto& [id, response] : ready) {
      const auto found = connections.find(id);
      if (found == connections.end() || found->second.phase != Connection::Phase::processing) {
        continue;  // the client left and its command was cancelled
      }
      Connection& connection = found->second;
      connection.outgoing = QuorrelCLIReplies::line(response);
      connection.phase = Connection::Phase::writing;
      connection.deadline =
          std::chrono::steady_clock::now() + (connection.proven ? limits.writeDeadline : limits.firstLineDeadline);
      serve(id, POLLOUT);
    }
  }

  void serve(std::uint64_t id, short events) {
    const auto found = connections.find(id);
    if (found == connections.end()) {
      return;
    }
    Connection& connection = found->second;
    bool keep = true;
    switch (connection.phase) {
      case Connection::Phase::reading:
        keep = readRequest(id, connection);
        break;
      case Connection::Phase::processing:
        keep = (events & (POLLERR | POLLHUP | POLLNVAL)) == 0;  // else the client left: cancelled below
        break;
      case Connection::Phase::writing:
        keep = (events & POLLERR) == 0 && writeReply(connection);
        break;
      case Connection::Phase::draining:
        keep = drain(connection);
        break;
    }
    if (!keep) {
      connection.cancel.request_stop();
      connections.erase(found);
    }
  }

  // False when the connection ends without a reply.
  bool readRequest(std::uint64_t id, Connection& connection) {
    std::array<char, QuorrelCLIRequestFraming::readChunkBytes> chunk;
    const ssize_t count = ::recv(connection.socket.get(), chunk.data(), chunk.size(), 0);
    if (count < 0) {
      return errno == EAGAIN || errno == EINTR;
    }
    if (count == 0) {
      connection.endOfInput = true;
    }
    connection.received.append(chunk.data(), static_cast<std::size_t>(count));
    auto body = QuorrelCLIRequestFraming::body(connection.received, connection.endOfInput);
    if (!body) {
      return true;
    }
    connection.phase = Connection::Phase::processing;
    std::string().swap(connection.received);
    connection.proven = processor->process(*body, port, connection.cancel.get_token(),
                                           [loop = weak_from_this(), id](QuorrelCLIResponse response) {
                                             if (auto alive = loop.lock()) {
                                               alive->deliver(id, std::move(response));
                                             }
                                           });
    return true;
  }

  // False when the connection failed.
  bool writeReply(Connection& connection) {
    while (connection.sent < connection.outgoing.size()) {
      const ssize_t count = ::send(connection.socket.get(), connection.outgoing.data() + connection.sent,
                                   connection.outgoing.size() - connection.sent, MSG_NOSIGNAL);
      if (count < 0) {
        return errno == EAGAIN || errno == EINTR;
      }
      connection.sent += static_cast<std::size_t>(count);
    }
    ::shutdown(connection.socket.get(), SHUT_WR);
    connection.phase = Connection::Phase::draining;
    connection.deadline =
        std::chrono::steady_clock::now() + (connection.proven ? limits.readDeadline : limits.firstLineDeadline);
    std::string().swap(connection.outgoing);
    return true;
  }

  // False once the client has closed its side too.
  static bool drain(Connection& connection) {
    std::array<char, QuorrelCLIRequestFraming::readChunkBytes> chunk;
    const ssize_t count = ::recv(connection.socket.get(), chunk.data(), chunk.size(), 0);
    return count > 0 || (count < 0 && (errno == EAGAIN || errno == EINTR));
  }

  void closeExpired() {
    const SteadyTime now = std::chrono::steady_clock::now();
    std::erase_if(connections, [now](const auto& entry) {
      const Connection& connection = entry.second;
      return connection.phase != Connection::Phase::processing && connection.deadline <= now;
    });
  }

  FileDescriptor listening;
  std::uint16_t port;
  FileDescriptor wake;
  std::shared_ptr<const QuorrelCLIConnectionProcessor> processor;
  QuorrelCLIListenerLimits limits;
  FailureHandler onFailure;

  // The loop thread's own.
  std::map<std::uint64_t, Connection> connections;
  std::uint64_t nextID = 1;
  SteadyTime acceptPausedUntil;

  // Shared with the threads that deliver replies.
  std::mutex mutex;
  bool stopping = false;
  std::vector<std::pair<std::uint64_t, QuorrelCLIResponse>> replies;
};

std::expected<std::unique_ptr<QuorrelCLIListener>, FileError> QuorrelCLIListener::start(
    std::shared_ptr<const QuorrelCLIConnectionProcessor> processor, QuorrelCLIListenerLimits limits,
    FailureHandler onFailure) {
  FileDescriptor listening(::socket(AF_INET6, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!listening.isOpen()) {
    return std::unexpected(socketError("open a socket for"));
  }
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_addr = in6addr_loopback;
  address.sin6_port = 0;  // the system picks a free port
  if (::bind(listening.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return std::unexpected(socketError("bind a socket to"));
  }
  if (::listen(listening.get(), SOMAXCONN) != 0) {
    return std::unexpected(socketError("listen on"));
  }
  socklen_t length = sizeof address;
  if (::getsockname(listening.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return std::unexpected(socketError("read the port of"));
  }
  FileDescriptor wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  if (!wake.isOpen()) {
    return std::unexpected(socketError("make the wake-up event of"));
  }
  const std::uint16_t port = ntohs(address.sin6_port);
  auto loop = std::make_shared<Loop>(std::move(listening), port, std::move(wake), std::move(processor), limits,
                                     std::move(onFailure));
  return std::unique_ptr<QuorrelCLIListener>(new QuorrelCLIListener(std::move(loop), port));
}

QuorrelCLIListener::QuorrelCLIListener(std::shared_ptr<Loop> loop, std::uint16_t port)
    : loop_(std::move(loop)), port_(port), thread_([loop = loop_] { loop->run(); }) {}

QuorrelCLIListener::~QuorrelCLIListener() { stop(); }

void QuorrelCLIListener::stop() {
  if (!thread_.joinable()) {
    return;
  }
  loop_->requestStop();
  thread_.join();
}

}  // namespace quorrel
