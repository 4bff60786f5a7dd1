#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Quorrel/app/LaunchRequest.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Executor.h"
#include "platform/fs/FileDescriptor.h"
#include "platform/format/RawValueEnum.h"

namespace quorrel {

// The one running app per user, and how a later launch hands it what it was asked to open: a
// Unix socket "app-v1.sock" in the private endpoint folder (0700, the command-line service's).
// The first launch binds it under a lock; a later one connects, checks that the listener is this
// user's (its peer credentials) before it sends anything, sends one LaunchRequest line and leaves
// once the running app acknowledged it. A socket left by an app that died, or held by a listener
// of another user, is replaced.
struct AppInstanceError {
  enum class Code { directoryUnsafe, lockUnavailable, socketFailed, forwardFailed };
  Code code = Code::socketFailed;
  std::string message;
  friend bool operator==(const AppInstanceError&, const AppInstanceError&) = default;
};

template <>
struct RawValueNames<AppInstanceError::Code> {
  static constexpr std::array<std::string_view, 4> names{"instance_directory_unsafe", "instance_lock_unavailable",
                                                         "instance_socket_failed", "instance_forward_failed"};
};

namespace AppInstanceChannel {

inline constexpr std::string_view socketFileName = "app-v1.sock";
inline constexpr std::string_view lockFileName = "app-v1.lock";

// Exactly one of the two is open: this process is the one instance and listens, or another app
// runs and this is a connection to it.
struct Claim {
  FileDescriptor listening;
  FileDescriptor runningInstance;
  std::string socketPath;
};

// Prepares the folder, then under the lock connects to a live socket of `owner` or binds a new one
// in place of whatever else lies at its path (a dead socket, a listener of another user, a file,
// a link). Waits at most `lockWait` for another launch that holds the lock. Blocks: for the
// program's entry, before the event loop.
std::expected<Claim, AppInstanceError> claim(const std::string& directory,
                                             std::chrono::milliseconds lockWait = std::chrono::seconds(5),
                                             uid_t owner = ::geteuid());

// Sends `request` on a connection to the running app and waits up to `deadline` for its
// acknowledgement; forwardFailed with the app's refusal or the socket's error.
std::expected<void, AppInstanceError> forward(const FileDescriptor& connection, const LaunchRequest& request,
                                              std::chrono::milliseconds deadline = std::chrono::seconds(5));

}  // namespace AppInstanceChannel

// Serves the listening socket of a claim on the process's descriptor reactor: reads one line per
// connection from this user only (peer credentials), within a deadline and a size limit, and
// posts each well-formed request to the main queue. A launch sends its line as soon as it is
// connected, so connections that stay silent are dropped quickly, and the oldest one makes room
// for a newcomer when all places are taken: idle connections never turn a launch away. Stopping
// removes the socket file while it is still the one bound here.
class AppInstanceListener {
 public:
  using Received = std::function<void(LaunchRequest)>;

  struct Options {
    uid_t allowedUser = ::geteuid();
    std::chrono::milliseconds lineDeadline{1'000};
    std::size_t maximumConnections = 8;
  };

  static std::expected<std::unique_ptr<AppInstanceListener>, AppInstanceError> start(
      AppInstanceChannel::Claim claim, Clock& clock, Executor& mainQueue, Received received, Options options);

  ~AppInstanceListener();
  AppInstanceListener(const AppInstanceListener&) = delete;
  AppInstanceListener& operator=(const AppInstanceListener&) = delete;

  // Closes the socket and every connection; does nothing the second time.
  void stop();

  struct Loop;

 private:
  explicit AppInstanceListener(std::shared_ptr<Loop> loop) : loop_(std::move(loop)) {}

  std::shared_ptr<Loop> loop_;
};

}  // namespace quorrel
