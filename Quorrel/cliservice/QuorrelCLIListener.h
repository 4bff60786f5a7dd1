#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>

#include "Quorrel/cliservice/QuorrelCLIConnectionProcessor.h"
#include "platform/dispatch/Clock.h"
#include "platform/fs/FileError.h"

namespace quorrel {

// Limits that keep a local process from tying the service up.
struct QuorrelCLIListenerLimits {
  // Connections served at once; while this many are open, new ones wait in the system's queue of
  // the listening socket instead of being turned away.
  std::size_t maximumConnections = 128;
  // Of those, the connections whose request has not arrived yet or did not prove the secret:
  // anyone on this computer may open them, so they have a smaller budget of their own, and when it
  // is spent the oldest of them is closed for a new one. A proven client is always served.
  std::size_t maximumUnprovenConnections = 16;
  // How long a client may take to send its request line: the tool sends it as soon as it is
  // connected. A client whose request was refused has as long to take the refusal and close.
  std::chrono::milliseconds firstLineDeadline{2'000};
  // How long a proven client may take to take its reply, and then to close.
  std::chrono::milliseconds writeDeadline{30'000};
  std::chrono::milliseconds readDeadline{10'000};
};

// The service's TCP listener on the loopback address "::1", on a port the system picks. The
// process's descriptor reactor watches the listening socket and every connection: it reads one
// request per connection, hands the body to the connection processor, writes the one reply line
// and closes. While a routed command runs it watches the connection: a client that resets it
// (the tool does whenever it leaves) cancels its command, while one that only closed its sending
// side still gets its reply. Deadlines are timed on the given clock. Nothing here waits on
// anything but the sockets, so stopping is prompt.
class QuorrelCLIListener {
 public:
  // Called on the reactor's thread when it can no longer accept connections.
  using FailureHandler = std::function<void(const FileError&)>;

  // Binds, listens and starts serving; the error of the socket call that failed. `clock` outlives
  // the listener.
  static std::expected<std::unique_ptr<QuorrelCLIListener>, FileError> start(
      std::shared_ptr<const QuorrelCLIConnectionProcessor> processor, QuorrelCLIListenerLimits limits, Clock& clock,
      FailureHandler onFailure);

  // Stops: see stop().
  ~QuorrelCLIListener();
  QuorrelCLIListener(const QuorrelCLIListener&) = delete;
  QuorrelCLIListener& operator=(const QuorrelCLIListener&) = delete;

  std::uint16_t port() const { return port_; }

  // Closes the listening socket and every connection; commands in flight are cancelled and their
  // replies dropped. Returns once nothing of the listener runs any more. Does nothing the second
  // time.
  void stop();

  struct Loop;

 private:
  QuorrelCLIListener(std::shared_ptr<Loop> loop, std::uint16_t port);

  std::shared_ptr<Loop> loop_;  // none once stopped
  std::uint16_t port_ = 0;
};

}  // namespace quorrel
