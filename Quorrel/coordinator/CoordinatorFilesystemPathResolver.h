#pragma once

#include <functional>
#include <stop_token>
#include <string>

#include "Quorrel/coordinator/CoordinatorFilesystemPathResolution.h"
#include "core/scanner/ScanIOControl.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Executor.h"

namespace quorrel {

// Answers, off the caller's queue and within 4 seconds, whether a path that a user or the
// command-line tool names is an existing directory, and if so what scan source it is. Asking the
// file system may hang (a dead network mount, a sleeping disk), so each question is one call of
// the worker through a fresh scan I/O broker; questions never wait for each other, only for a
// free permit of the process-wide worker pool. Immutable, so any thread may use it.
class CoordinatorFilesystemPathResolver {
 public:
  using Worker = std::function<CoordinatorFilesystemPathResolution(const std::string& path, const ScanIOControl&)>;
  using Reply = std::move_only_function<void(CoordinatorFilesystemPathResolution)>;

  static constexpr double protectedTimeout = 4.0;

  // `clock` times the deadlines and must outlive the resolver and its answers.
  explicit CoordinatorFilesystemPathResolver(Worker worker = &CoordinatorFilesystemPathResolver::classifyPath,
                                             Clock& clock = Clock::system());

  // Returns at once; `reply` runs on `replyQueue` (which must outlive the answer) with the
  // worker's answer, or `unavailable` with the path minus trailing "/" once the deadline passed,
  // `stop` was requested or no worker was free. Never fails, and never answers before one of these.
  void resolve(std::string path, std::stop_token stop, Executor& replyQueue, Reply reply) const;

  // The blocking classification; runs only on a broker's worker. Stops early, answering
  // `unavailable` with the path reached so far, once `control` turns inactive.
  static CoordinatorFilesystemPathResolution classifyPath(const std::string& path, const ScanIOControl& control);

  // The real path of a volume's root, else that path minus trailing "/".
  static std::string normalizedVolumeURL(const std::string& volumePath);

 private:
  Worker worker_;
  Clock& clock_;
};

}  // namespace quorrel
