/*
 * Makes sure that one app instance serves a directory's Unix socket and that later launches hand
 * their request to it. A launch first calls claim, which yields either a connection to the running
 * app or a fresh listening socket. With a connection it calls forward, which sends one line and
 * waits for the acknowledgement; with a listening socket it starts an AppInstanceListener. The
 * listener's Loop accepts, reads and answers on the shared reactor's thread and posts each decoded
 * request to the main queue. Both ends check the other's user id through the socket's peer
 * credentials.
 */
#include "Quorrel/app/AppInstanceChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <thread>
#include <utility>

#include "core/cliprotocol/QuorrelCLIEndpointFiles.h"
#include "platform/dispatch/DelayedTask.h"
#include "platform/dispatch/DescriptorReactor.h"
#include "platform/log/Logger.h"

namespace quorrel {
namespace {

// forward compares the whole reply with this text and the listener's answer sends it, so both
// sides must change together.
constexpr std::string_view kAcknowledgement = "ok\n";
constexpr std::chrono::milliseconds kLockRetryInterval{10};

// Callers pass errno directly as the argument, so it is read before any descriptor is closed on
// the way out, which could change it.
AppInstanceError instanceError(AppInstanceError::Code code, std::string_view doing, int errorNumber) {
  return {code, std::string(doing) + ": " + std::strerror(errorNumber)};
}

const Logger& instanceLog() {
  static const Logger logger("ca.norrick.Quorrel", "Instance");
  return logger;
}

// The path must fit with its terminating zero. On Linux sun_path holds 108 bytes, so 107
// characters pass and 108 give nullopt instead of a cut-off path that would name another socket.
std::optional<sockaddr_un> socketAddress(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) {
    return std::nullopt;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

// The lock that makes checking and binding the socket one step between concurrent launches.
std::expected<FileDescriptor, AppInstanceError> takeInstanceLock(const std::string& path,
                                                                 std::chrono::milliseconds wait) {
  // O_NOFOLLOW makes the open fail if a symbolic link lies at the path. The file itself stays
  // behind afterwards; only the flock on the open descriptor counts.
  FileDescriptor lock(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!lock.isOpen()) {
    return std::unexpected(instanceError(AppInstanceError::Code::lockUnavailable, "cannot open the instance lock", errno));
  }
  const auto giveUpAt = std::chrono::steady_clock::now() + wait;
  // Tries at least once, even with a wait of zero. With 25 ms the tries fall at about 0, 10, 20
  // and 30 ms, so giving up can come up to about one interval late.
  while (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= giveUpAt) {
      return std::unexpected(AppInstanceError{AppInstanceError::Code::lockUnavailable,
                                              "another Quorrel launch holds the instance lock"});
    }
    std::this_thread::sleep_for(kLockRetryInterval);
  }
  // The lock lasts as long as the returned descriptor is open, so the caller must hold on to it
  // for the whole step it protects.
  return lock;
}

// The user the process listening at the other end of `connection` ran as when it listened.
std::optional<uid_t> listenerUser(const FileDescriptor& connection) {
  ucred peer{};
  socklen_t length = sizeof(peer);
  if (::getsockopt(connection.get(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) {
    return std::nullopt;
  }
  return peer.uid;
}

// A connection to the app listening at `address`; none when nothing listens there.
std::expected<std::optional<FileDescriptor>, AppInstanceError> connectToRunningApp(const sockaddr_un& address) {
  // Non-blocking, so that connect fails at once on a full backlog instead of stalling the launch
  // while it holds the instance lock.
  FileDescriptor connection(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!connection.isOpen()) {
    return std::unexpected(instanceError(AppInstanceError::Code::socketFailed, "cannot make a socket", errno));
  }
  if (::connect(connection.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
    return std::optional<FileDescriptor>(std::move(connection));
  }
  // A refused connection is a socket file whose app has ended, and a missing file may have been
  // removed just now. Both mean that this launch can take over, so they are a result and not an
  // error.
  if (errno == ECONNREFUSED || errno == ENOENT) {
    return std::optional<FileDescriptor>();
  }
  // A full backlog means an app that is alive but not keeping up.
  return std::unexpected(instanceError(AppInstanceError::Code::socketFailed, "cannot reach the running Quorrel", errno));
}

std::expected<FileDescriptor, AppInstanceError> bindInstanceSocket(const sockaddr_un& address) {
  FileDescriptor listening(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  // The chain stops at the first failing call, so errno in the message belongs to that call.
  if (!listening.isOpen() ||
      ::bind(listening.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(listening.get(), 16) != 0) {
    return std::unexpected(instanceError(AppInstanceError::Code::socketFailed, "cannot listen for later launches", errno));
  }
  return listening;
}

// Waits for `events` on `descriptor` until `giveUpAt`; false on the deadline or an error.
bool waitForSocket(int descriptor, short events, std::chrono::steady_clock::time_point giveUpAt) {
  for (;;) {
    // Worked out anew in each round, so interrupted polls cannot stretch the deadline. Less than a
    // whole millisecond left rounds down to 0 and counts as expired.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUpAt - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      return false;
    }
    pollfd entry{descriptor, events, 0};
    const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
    if (ready > 0) {
      return true;
    }
    if (ready < 0 && errno != EINTR) {
      return false;
    }
  }
}

}  // namespace

namespace AppInstanceChannel {

// Returns a claim with either runningInstance or listening set. The lock is held by a local until
// return, so checking, removing, binding and listening form one step. Were it released before
// listen, a second launch could find the bound socket refusing connections, take it for a dead one
// and replace it.
std::expected<Claim, AppInstanceError> claim(const std::string& directory, std::chrono::milliseconds lockWait,
                                             uid_t owner) {
  if (auto prepared = QuorrelCLIEndpointFiles::prepareDirectory(directory); !prepared) {
    return std::unexpected(AppInstanceError{AppInstanceError::Code::directoryUnsafe, prepared.error().message});
  }
  auto lock = takeInstanceLock(directory + "/" + std::string(lockFileName), lockWait);
  if (!lock) {
    return std::unexpected(lock.error());
  }
  Claim result;
  result.socketPath = directory + "/" + std::string(socketFileName);
  const auto address = socketAddress(result.socketPath);
  if (!address) {
    return std::unexpected(AppInstanceError{AppInstanceError::Code::socketFailed, "the socket path is too long"});
  }
  struct stat existing {};
  if (::lstat(result.socketPath.c_str(), &existing) == 0) {
    // Only a socket is connected to: a link could lead anywhere.
    if (S_ISSOCK(existing.st_mode)) {
      auto running = connectToRunningApp(*address);
      if (!running) {
        return std::unexpected(running.error());
      }
      // Nothing is sent to a listener that is not ours: it is no app of this user's.
      if (*running && listenerUser(**running) == owner) {
        // The listener's user matched, so the path is left alone and nothing is bound. The
        // connection is already open and can go to forward as it is.
        result.runningInstance = std::move(**running);
        return result;
      }
      if (*running) {
        const auto user = listenerUser(**running);
        instanceLog().error("the instance socket is held by {} instead of user {}: replacing it",
                            logPublic(user ? "user " + std::to_string(*user) : std::string("an unknown user")),
                            logPublic(owner));
      }
    }
    // Reached for a dead socket, another user's listener or something that is no socket. It has to
    // go because bind fails on an existing path; one that has vanished meanwhile is fine.
    if (::unlink(result.socketPath.c_str()) != 0 && errno != ENOENT) {
      return std::unexpected(
          instanceError(AppInstanceError::Code::socketFailed, "cannot replace what lies at the socket path", errno));
    }
  }
  auto listening = bindInstanceSocket(*address);
  if (!listening) {
    return std::unexpected(listening.error());
  }
  result.listening = std::move(*listening);
  return result;
}

// Expects the connection that claim returned, which is non-blocking, and succeeds only after the
// exact acknowledgement.
std::expected<void, AppInstanceError> forward(const FileDescriptor& connection, const LaunchRequest& request,
                                              std::chrono::milliseconds deadline) {
  const auto line = encodeLaunchRequestLine(request);
  if (!line) {
    return std::unexpected(AppInstanceError{AppInstanceError::Code::forwardFailed, line.error().message});
  }
  // One deadline covers sending and waiting for the answer: if sending uses 200 of 500 ms, 300 ms
  // remain for the reply.
  const auto giveUpAt = std::chrono::steady_clock::now() + deadline;
  std::size_t sent = 0;
  while (sent < line->size()) {
    // May take only part of the line, so `sent` marks where the next call goes on. MSG_NOSIGNAL
    // turns a vanished reader into an error instead of a SIGPIPE that would end this process.
    const auto wrote = ::send(connection.get(), line->data() + sent, line->size() - sent, MSG_NOSIGNAL);
    if (wrote > 0) {
      sent += static_cast<std::size_t>(wrote);
    } else if (wrote < 0 && errno != EAGAIN && errno != EINTR) {
      return std::unexpected(instanceError(AppInstanceError::Code::forwardFailed, "cannot send to the running Quorrel", errno));
    } else if (!waitForSocket(connection.get(), POLLOUT, giveUpAt)) {
      return std::unexpected(AppInstanceError{AppInstanceError::Code::forwardFailed, "the running Quorrel does not read"});
    }
  }
  std::string reply;
  std::array<char, 256> buffer{};
  // Reads until a newline, since the reply can arrive in pieces. A closed connection or a read
  // error ends the loop with what has come so far, and the comparison below judges it.
  while (!reply.ends_with('\n')) {
    const auto got = ::recv(connection.get(), buffer.data(), buffer.size(), 0);
    if (got > 0 && reply.size() < buffer.size()) {
      reply.append(buffer.data(), static_cast<std::size_t>(got));
    } else if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
      break;
    } else if (!waitForSocket(connection.get(), POLLIN, giveUpAt)) {
      return std::unexpected(AppInstanceError{AppInstanceError::Code::forwardFailed, "the running Quorrel did not answer"});
    }
  }
  // A connection closed without a word, as the listener does with a user it does not allow, shows
  // as "no answer"; an error reply shows its first line.
  if (reply != kAcknowledgement) {
    const auto shown = reply.empty() ? std::string("no answer") : reply.substr(0, reply.find('\n'));
    return std::unexpected(AppInstanceError{AppInstanceError::Code::forwardFailed, "the running Quorrel refused: " + shown});
  }
  return {};
}

}  // namespace AppInstanceChannel

// Lives on the reactor's thread: every member is touched there alone, and deadlines are posted
// there and find the loop through a weak pointer.
struct AppInstanceListener::Loop : std::enable_shared_from_this<AppInstanceListener::Loop> {
  // Held by value in the map, so erasing its entry is the one way to end a connection: it stops
  // the watch, cancels the deadline and closes the socket.
  struct Connection {
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { deadline.tryCancel(); }

    FileDescriptor socket;
    std::string received;
    DelayedTask deadline;
    DescriptorWatch watch;  // last: ends before the socket closes
  };

  Loop(AppInstanceChannel::Claim claimed, Clock& deadlineClock, Executor& mainExecutor, Received onReceived,
       Options listenerOptions)
      : listening(std::move(claimed.listening)),
        socketPath(std::move(claimed.socketPath)),
        clock(deadlineClock),
        mainQueue(mainExecutor),
        received(std::move(onReceived)),
        options(listenerOptions) {
    // Notes which inode lies at the path while it is still this app's socket, so that shutDown can
    // later tell it from a successor's.
    struct stat atPath {};
    if (::lstat(socketPath.c_str(), &atPath) == 0 && S_ISSOCK(atPath.st_mode)) {
      boundInode = atPath.st_ino;
    }
  }

  // Returns 0, or the error number that start turns into a message. The callback may hold a plain
  // `this` because the watch is a member and shutDown ends it.
  int begin() {
    auto watched = reactor.watch(listening.get(), DescriptorReadiness::readable,
                                 [this](std::uint32_t readiness) { listeningIsReady(readiness); });
    if (!watched) {
      return watched.error();
    }
    listeningWatch = std::move(*watched);
    return 0;
  }

  // Ends the watch before closing the descriptor it watches, and removes the path last. If the
  // socket was bound as inode 100 and the path now shows 205, the file belongs to a later app and
  // stays.
  void shutDown() {
    if (stopped) {
      return;
    }
    stopped = true;
    listeningWatch.reset();
    connections.clear();
    listening.reset();
    // A later app may have replaced the socket already; only ours is removed.
    struct stat atPath {};
    if (boundInode && ::lstat(socketPath.c_str(), &atPath) == 0 && atPath.st_ino == *boundInode) {
      ::unlink(socketPath.c_str());
    }
  }

  void listeningIsReady(std::uint32_t readiness) {
    if ((readiness & DescriptorReadiness::readable) == 0) {
      return;
    }
    // Takes all waiting connections in one go; the listening socket is non-blocking, so accept4
    // fails when the queue is empty and the loop ends.
    for (;;) {
      FileDescriptor accepted(::accept4(listening.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
      if (!accepted.isOpen()) {
        return;
      }
      if (!isAllowedPeer(accepted.get())) {
        continue;  // closed unanswered
      }
      // Ids only rise and the map is sorted by them, so begin() is the earliest admitted. With a
      // limit of 3 and ids 4, 5 and 6 open, 7 replaces 4. The limit has to be at least 1, or there
      // would be no entry to erase.
      if (connections.size() >= options.maximumConnections) {
        connections.erase(connections.begin());  // the oldest, silent the longest
      }
      admit(std::move(accepted));
    }
  }

  // Refuses as well when the credentials cannot be read.
  bool isAllowedPeer(int socket) const {
    ucred peer{};
    socklen_t length = sizeof(peer);
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != options.allowedUser) {
      instanceLog().notice("refused a launch request from user {}", logPublic(peer.uid));
      return false;
    }
    return true;
  }

  void admit(FileDescriptor socket) {
    const std::uint64_t id = nextConnectionID++;
    // Entered in the map before the watch exists, because the callback looks the connection up by
    // id. The reference stays valid when other entries come and go, as std::map does not move its
    // elements.
    auto& connection = connections[id];
    connection.socket = std::move(socket);
    auto watched = reactor.watch(connection.socket.get(), DescriptorReadiness::readable,
                                 [this, id](std::uint32_t) { readFrom(id); });
    if (!watched) {
      connections.erase(id);
      return;
    }
    connection.watch = std::move(*watched);
    // Limits the whole time a sender has to complete its line, not the pause between bytes. The
    // timer only posts to the reactor, where the erase belongs, and the weak pointer lets it fire
    // after the listener has gone.
    connection.deadline = clock.scheduleAfter(options.lineDeadline, [loop = weak_from_this(), id] {
      if (const auto alive = loop.lock()) {
        alive->reactor.post([loop, id] {
          if (const auto stillAlive = loop.lock(); stillAlive && !stillAlive->stopped) {
            stillAlive->connections.erase(id);
          }
        });
      }
    });
  }

  // Can be called several times for one line, as bytes gather in `received`. Both answer and erase
  // destroy the entry, so the function must return right after either.
  void readFrom(std::uint64_t id) {
    const auto found = connections.find(id);
    if (found == connections.end()) {
      return;
    }
    Connection& connection = found->second;
    std::array<char, 4096> buffer{};
    for (;;) {
      const auto got = ::recv(connection.socket.get(), buffer.data(), buffer.size(), 0);
      if (got > 0) {
        connection.received.append(buffer.data(), static_cast<std::size_t>(got));
        // Only the first line counts; bytes after its newline are ignored, and the connection
        // takes no second request.
        if (const auto newline = connection.received.find('\n'); newline != std::string::npos) {
          answer(found, decodeLaunchRequestLine(std::string_view(connection.received).substr(0, newline)));
          return;
        }
        // Bounds what a sender without a newline can make the app store. It is checked after each
        // read, so the buffer can pass the limit by less than one read.
        if (connection.received.size() >= kMaximumLaunchRequestLineBytes) {
          answer(found, std::unexpected(LaunchRequestError{LaunchRequestError::Code::tooLong, {}}));
          return;
        }
        continue;
      }
      if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
        return;
      }
      // The sender left before a whole line.
      connections.erase(found);
      return;
    }
  }

  // Queues a valid request before replying, so the acknowledgement means that it was handed to the
  // main queue, not that it was carried out. The task holds its own copies of the callback and the
  // request and needs neither the connection nor the Loop.
  void answer(std::map<std::uint64_t, Connection>::iterator entry,
              const std::expected<LaunchRequest, LaunchRequestError>& request) {
    std::string reply;
    if (request) {
      mainQueue.post([received = received, request = *request]() mutable { received(std::move(request)); });
      reply = std::string(kAcknowledgement);
    } else {
      reply = "error " + std::string(rawValue(request.error().code)) + "\n";
    }
    // A few bytes into an empty socket buffer: the send does not wait.
    (void)::send(entry->second.socket.get(), reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    connections.erase(entry);
  }

  DescriptorReactor& reactor = DescriptorReactor::shared();
  FileDescriptor listening;
  std::string socketPath;
  // Empty when no socket was found at the path on construction; shutDown then removes nothing.
  std::optional<ino_t> boundInode;
  Clock& clock;
  Executor& mainQueue;
  Received received;
  Options options;
  DescriptorWatch listeningWatch;
  std::map<std::uint64_t, Connection> connections;
  // Ids are not used again, so a late deadline for an erased connection finds no entry and cannot
  // hit a newer one.
  std::uint64_t nextConnectionID = 0;
  bool stopped = false;
};

std::expected<std::unique_ptr<AppInstanceListener>, AppInstanceError> AppInstanceListener::start(
    AppInstanceChannel::Claim claim, Clock& clock, Executor& mainQueue, Received received, Options options) {
  if (!claim.listening.isOpen()) {
    return std::unexpected(AppInstanceError{AppInstanceError::Code::socketFailed, "no listening socket to serve"});
  }
  // Must be owned by a shared_ptr, since admit hands out weak pointers to it for the deadlines.
  auto loop = std::make_shared<Loop>(std::move(claim), clock, mainQueue, std::move(received), options);
  int refused = 0;
  // begin has to run on the reactor's thread like the rest of the Loop. sync waits for it, which
  // is why capturing the local `refused` by reference works.
  loop->reactor.sync([&] { refused = loop->begin(); });
  if (refused != 0) {
    return std::unexpected(instanceError(AppInstanceError::Code::socketFailed, "cannot watch the instance socket", refused));
  }
  return std::unique_ptr<AppInstanceListener>(new AppInstanceListener(std::move(loop)));
}

AppInstanceListener::~AppInstanceListener() { stop(); }

// The exchange makes a second call, such as the destructor's after an explicit stop, do nothing.
// Once sync returns, watches and connections are gone and no new request is taken, but one already
// posted to the main queue can still arrive.
void AppInstanceListener::stop() {
  if (const auto loop = std::exchange(loop_, nullptr)) {
    loop->reactor.sync([&] { loop->shutDown(); });
  }
}

}  // namespace quorrel
