#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/Task.h"

namespace quorrel {

// The saved-scan files the app was asked to open, opened one at a time in the order asked once
// the app coordinator exists (the queue is "ready"). Files handed over during launch wait here;
// a quit stops the queue, dropping what waits and refusing what comes. Main queue only: both
// operations must call back there.
class SavedScanOpenRequestQueue {
 public:
  // Calls `available` once no saved-scan file operation is running.
  using WaitUntilAvailable = std::function<void(Task available)>;
  // Opens one file and calls `done` when the attempt has ended, however it ended.
  using Open = std::function<void(const std::string& path, Task done)>;

  SavedScanOpenRequestQueue(WaitUntilAvailable waitUntilAvailable, Open open);

  // Queues the absolute paths among `paths`, skipping any already open or waiting, and starts
  // opening when ready. False (and nothing queued or counted) once stopped or when none of
  // `paths` is absolute.
  bool enqueue(const std::vector<std::string>& paths);

  // An open in progress or files waiting.
  bool hasPendingWork() const { return activePath_.has_value() || !pendingPaths_.empty(); }

  void markReady() { isReady_ = true; }
  // Starts opening the waiting files when ready, not stopped, not opening already and not empty.
  void startDrainingIfReady();
  // Drops the waiting files and ends the draining; an open in progress finishes on its own.
  void stop();

  bool isReady() const { return isReady_; }
  bool isStopped() const { return isStopped_; }
  // Counts the requests that named at least one file: a guide waiting to open checks that nothing
  // arrived meanwhile.
  std::uint64_t requestRevision() const { return requestRevision_; }
  const std::deque<std::string>& pendingPaths() const { return pendingPaths_; }
  const std::optional<std::string>& activePath() const { return activePath_; }

 private:
  void openNext(std::uint64_t drain);

  WaitUntilAvailable waitUntilAvailable_;
  Open open_;
  std::deque<std::string> pendingPaths_;
  std::optional<std::string> activePath_;
  bool isDraining_ = false;
  // Tells a stopped drain's late callbacks from the running one's.
  std::uint64_t drainSerial_ = 0;
  bool isReady_ = false;
  bool isStopped_ = false;
  std::uint64_t requestRevision_ = 0;
};

}  // namespace quorrel
