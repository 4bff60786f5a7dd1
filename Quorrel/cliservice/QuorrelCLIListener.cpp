#include "Quorrel/cliservice/QuorrelCLIListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <map>
#include <stop_token>
#include <string>
#include <utility>

#include "Quorrel/cliservice/QuorrelCLIReplies.h"
#include "Quorrel/cliservice/QuorrelCLIRequestFraming.h"
#include "platform/dispatch/DelayedTask.h"
#include "platform/dispatch/DescriptorReactor.h"
#include "platform/fs/FileDescriptor.h"

namespace quorrel {
namespace {

constexpr std::string_view kLoopbackName = "::1";
// After too many open files, how long accepting rests so that the reactor does not spin.
constexpr std::chrono::milliseconds kAcceptPauseAfterExhaustion{100};

FileError socketError(std::string operation) {
  return FileError::fromErrno(errno, std::move(operation), std::string(kLoopbackName));
}

}  // namespace

// Lives on the reactor's thread: every member is touched there alone, and work from elsewhere (a
// reply, a deadline, the end of a pause) is posted there and finds the loop through a weak pointer.
struct QuorrelCLIListener::Loop : std::enable_shared_from_this<QuorrelCLIListener::Loop> {
  // One client: its request being read, its command running, its reply being written, or the
  // connection being closed gracefully (bytes the client still sends are read and dropped, so that
  // closing never resets the connection under a reply the client has not read yet).
  struct Connection {
    enum class Phase { reading, processing, writing, draining };

    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { deadlineTimer.tryCancel(); }

    std::uint32_t interest() const {
      switch (phase) {
        case Phase::reading:
        case Phase::draining:
          return DescriptorReadiness::readable | DescriptorReadiness::hangUp;
        case Phase::processing:
          // Only errors and hang-ups, which are always reported: the end of the client's input
          // says nothing, since a client may close its sending side and wait for the reply. A
          // reset, which the tool sends whenever it leaves, shows as an error.
          return 0;
        case Phase::writing:
          return DescriptorReadiness::writable;
      }
      return 0;
    }

    FileDescriptor socket;
    Phase phase = Phase::reading;
    Clock::TimePoint deadline;
    std::string received;
    bool endOfInput = false;
    bool proven = false;  // its request proved the secret
    std::stop_source cancel;
    std::string outgoing;
    std::size_t sent = 0;
    DelayedTask deadlineTimer;
    DescriptorWatch watch;  // last: ends before the socket closes
  };

  Loop(FileDescriptor listeningSocket, std::uint16_t listeningPort,
       std::shared_ptr<const QuorrelCLIConnectionProcessor> requestProcessor, QuorrelCLIListenerLimits connectionLimits,
       Clock& deadlineClock, FailureHandler failureHandler)
      : listening(std::move(listeningSocket)),
        port(listeningPort),
        processor(std::move(requestProcessor)),
        limits(connectionLimits),
        clock(deadlineClock),
        onFailure(std::move(failureHandler)) {}

  // On the reactor's thread; the errno when the listening socket cannot be watched.
  int begin() {
    // The watch belongs to this loop and ends in shutDown, before the loop goes.
    auto watched = reactor.watch(listening.get(), DescriptorReadiness::readable,
                                 [this](std::uint32_t readiness) { listeningIsReady(readiness); });
    if (!watched) {
      return watched.error();
    }
    listeningWatch = std::move(*watched);
    return 0;
  }

  void shutDown() {
    stopped = true;
    listeningWatch.reset();
    acceptPauseTimer.tryCancel();
    for (auto& [id, connection] : connections) {
      connection.cancel.request_stop();
    }
    connections.clear();
  }

  // Runs `work` with the loop on the reactor's thread, unless the loop is gone by then.
  template <typename Work>
  void postToLoop(Work work) {
    reactor.post([loop = weak_from_this(), work = std::move(work)]() mutable {
      if (auto alive = loop.lock(); alive && !alive->stopped) {
        work(*alive);
      }
    });
  }

  void listeningIsReady(std::uint32_t readiness) {
    if ((readiness & DescriptorReadiness::error) != 0) {
      errno = EIO;
      fail(socketError("accept connections on"));
      return;
    }
    if ((readiness & DescriptorReadiness::readable) != 0) {
      acceptConnections();
    }
  }

  void fail(const FileError& error) {
    onFailure(error);
    shutDown();
  }

  // Beyond the limit, connections wait in the listening socket's queue until one ends.
  bool acceptingNow() const { return !stopped && !acceptPaused && connections.size() < limits.maximumConnections; }

  void updateAccepting() { listeningWatch.setInterest(acceptingNow() ? DescriptorReadiness::readable : 0); }

  void acceptConnections() {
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
            return;
          case EMFILE:
          case ENFILE:
          case ENOBUFS:
          case ENOMEM:
            pauseAccepting();
            return;
          default:
            fail(socketError("accept connections on"));
            return;
        }
      }
      makeRoomForUnproven();
      const std::uint64_t id = nextID++;
      auto watched = reactor.watch(socket.get(), DescriptorReadiness::readable | DescriptorReadiness::hangUp,
                                   [this, id](std::uint32_t readiness) { serve(id, readiness); });
      if (!watched) {
        continue;  // dropped: closing it is all that can be done
      }
      Connection& connection = connections.try_emplace(id).first->second;
      connection.socket = std::move(socket);
      connection.watch = std::move(*watched);
      setDeadline(id, connection, limits.firstLineDeadline);
      // The tool sends its request right after connecting: reading it now takes the connection
      // out of the unproven budget before more arrivals could push it out.
      serve(id, DescriptorReadiness::readable);
      if (!acceptingNow()) {
        updateAccepting();
        return;
      }
    }
  }

  void pauseAccepting() {
    acceptPaused = true;
    updateAccepting();
    acceptPauseTimer = clock.scheduleAfter(kAcceptPauseAfterExhaustion, [loop = weak_from_this(), &reactor = reactor] {
      reactor.post([loop] {
        if (auto alive = loop.lock(); alive && !alive->stopped) {
          alive->acceptPaused = false;
          alive->updateAccepting();
        }
      });
    });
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

  // Closes the connection once `duration` has passed, unless it is processing a command by then or
  // was given a later deadline.
  void setDeadline(std::uint64_t id, Connection& connection, Clock::Duration duration) {
    connection.deadline = clock.now() + duration;
    connection.deadlineTimer.tryCancel();
    connection.deadlineTimer =
        clock.schedule(connection.deadline, [loop = weak_from_this(), &reactor = reactor, id] {
          reactor.post([loop, id] {
            if (auto alive = loop.lock(); alive && !alive->stopped) {
              alive->closeIfExpired(id);
            }
          });
        });
  }

  void closeIfExpired(std::uint64_t id) {
    const auto found = connections.find(id);
    if (found != connections.end() && found->second.phase != Connection::Phase::processing &&
        found->second.deadline <= clock.now()) {
      close(found);
    }
  }

  void close(std::map<std::uint64_t, Connection>::iterator entry) {
    connections.erase(entry);
    updateAccepting();
  }

  // Any thread: hands a command's reply to the loop.
  void deliver(std::uint64_t id, QuorrelCLIResponse response) {
    postToLoop([id, response = std::move(response)](Loop& loop) mutable { loop.takeReply(id, std::move(response)); });
  }

  void takeReply(std::uint64_t id, QuorrelCLIResponse response) {
    const auto found = connections.find(id);
    if (found == connections.end() || found->second.phase != Connection::Phase::processing) {
      return;  // the client left and its command was cancelled
    }
    Connection& connection = found->second;
    connection.outgoing = QuorrelCLIReplies::line(response);
    connection.phase = Connection::Phase::writing;
    setDeadline(id, connection, connection.proven ? limits.writeDeadline : limits.firstLineDeadline);
    connection.watch.setInterest(connection.interest());
    serve(id, DescriptorReadiness::writable);
  }

  void serve(std::uint64_t id, std::uint32_t readiness) {
    const auto found = connections.find(id);
    if (found == connections.end()) {
      return;
    }
    Connection& connection = found->second;
    const Connection::Phase before = connection.phase;
    bool keep = true;
    switch (connection.phase) {
      case Connection::Phase::reading:
        keep = readRequest(id, connection);
        break;
      case Connection::Phase::processing:
        // Else the client left: closing cancels its command.
        keep = (readiness & (DescriptorReadiness::error | DescriptorReadiness::hangUp)) == 0;
        break;
      case Connection::Phase::writing:
        keep = (readiness & DescriptorReadiness::error) == 0 && writeReply(id, connection);
        break;
      case Connection::Phase::draining:
        keep = drain(connection);
        break;
    }
    if (!keep) {
      connection.cancel.request_stop();
      close(found);
    } else if (connection.phase != before) {
      connection.watch.setInterest(connection.interest());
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
    connection.deadlineTimer.tryCancel();  // a command takes as long as it takes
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
  bool writeReply(std::uint64_t id, Connection& connection) {
    while (connection.sent < connection.outgoing.size()) {
      const ssize_t count = ::send(connection.socket.get(), connection.outgoing.data() + connection.sent,
                                   connection.outgoing.size() - connection.sent, MSG_NOSIGNAL);
      if (count < 0) {
        return errno == EAGAIN || errno == EINTR;
      }
      connection.sent += static_cast<std::size_t>(count);
    }
    connection.phase = Connection::Phase::draining;
    // Timed before the client can see the end of the reply, so that its deadline is already set.
    setDeadline(id, connection, connection.proven ? limits.readDeadline : limits.firstLineDeadline);
    ::shutdown(connection.socket.get(), SHUT_WR);
    std::string().swap(connection.outgoing);
    return true;
  }

  // False once the client has closed its side too.
  static bool drain(Connection& connection) {
    std::array<char, QuorrelCLIRequestFraming::readChunkBytes> chunk;
    const ssize_t count = ::recv(connection.socket.get(), chunk.data(), chunk.size(), 0);
    return count > 0 || (count < 0 && (errno == EAGAIN || errno == EINTR));
  }

  FileDescriptor listening;
  std::uint16_t port;
  std::shared_ptr<const QuorrelCLIConnectionProcessor> processor;
  QuorrelCLIListenerLimits limits;
  Clock& clock;
  FailureHandler onFailure;
  DescriptorReactor& reactor = DescriptorReactor::shared();

  std::map<std::uint64_t, Connection> connections;
  std::uint64_t nextID = 1;
  bool acceptPaused = false;
  DelayedTask acceptPauseTimer;
  bool stopped = false;
  DescriptorWatch listeningWatch;  // last: ends before what its callback reads
};

std::expected<std::unique_ptr<QuorrelCLIListener>, FileError> QuorrelCLIListener::start(
    std::shared_ptr<const QuorrelCLIConnectionProcessor> processor, QuorrelCLIListenerLimits limits, Clock& clock,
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
  const std::uint16_t port = ntohs(address.sin6_port);
  auto loop = std::make_shared<Loop>(std::move(listening), port, std::move(processor), limits, clock,
                                     std::move(onFailure));
  int refused = 0;
  loop->reactor.sync([&] { refused = loop->begin(); });
  if (refused != 0) {
    errno = refused;
    return std::unexpected(socketError("wait for connections on"));
  }
  return std::unique_ptr<QuorrelCLIListener>(new QuorrelCLIListener(std::move(loop), port));
}

QuorrelCLIListener::QuorrelCLIListener(std::shared_ptr<Loop> loop, std::uint16_t port)
    : loop_(std::move(loop)), port_(port) {}

QuorrelCLIListener::~QuorrelCLIListener() { stop(); }

void QuorrelCLIListener::stop() {
  const std::shared_ptr<Loop> loop = std::exchange(loop_, nullptr);
  if (loop) {
    loop->reactor.sync([&] { loop->shutDown(); });
  }
}

}  // namespace quorrel
