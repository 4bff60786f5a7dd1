#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "core/scanner/FilesystemEnumerating.h"
#include "core/scanner/Scanner.h"
#include "core/volume/actor/VolumeActor.h"
#include "platform/dispatch/ManualClock.h"

namespace quorrel::testing {

// Polls `condition` every millisecond for up to ten seconds of real time.
inline bool eventually(const std::function<bool()>& condition) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > giveUp) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

inline VolumeScanState scanStateOf(VolumeActor& actor) { return actor.scanStatus().get().scanState; }

inline bool scanEnded(VolumeActor& actor) {
  const VolumeScanState state = scanStateOf(actor);
  return state == VolumeScanState::complete || state == VolumeScanState::aborted;
}

// What a plain walk of a tree finds below its root: the allocated bytes of everything that is
// not a directory (a directory's size in the index is what it holds), every multiply linked file
// once, and the number of such items.
struct BruteForceTotals {
  std::int64_t allocatedBytes = 0;
  std::int64_t files = 0;
};

inline BruteForceTotals bruteForceWalk(const std::string& root) {
  BruteForceTotals totals;
  std::set<std::pair<dev_t, ino_t>> seenLinks;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    struct stat status {};
    if (lstat(entry.path().c_str(), &status) != 0) {
      continue;
    }
    if (S_ISDIR(status.st_mode)) {
      continue;
    }
    totals.files += 1;
    if (status.st_nlink > 1 && !seenLinks.insert({status.st_dev, status.st_ino}).second) {
      continue;
    }
    totals.allocatedBytes += static_cast<std::int64_t>(status.st_blocks) * 512;
  }
  return totals;
}

// A latch a test opens once; waiting threads pass from then on.
class Gate {
 public:
  void open() {
    std::lock_guard lock(mutex_);
    isOpen_ = true;
    changed_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return isOpen_; });
  }
  // False when the gate stayed shut for `limit` of real time.
  [[nodiscard]] bool waitFor(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return isOpen_; });
  }
  bool isOpen() const {
    std::lock_guard lock(mutex_);
    return isOpen_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool isOpen_ = false;
};

// Holds every full recovery scan of one root as its walk is about to start, on the scan's own
// thread, so the actor's queue stays free while the recovery counts as running. Recovery scans
// of folders below the root pass. Installs itself before any recovery scanner setup already in
// `hooks`, which still runs.
class FullRecoveryHold {
 public:
  explicit FullRecoveryHold(VolumeActorTestHooks& hooks) {
    hooks.configureRecoveryScanner = [state = state_,
                                      configureBefore = std::move(hooks.configureRecoveryScanner)](Scanner& scanner) {
      if (configureBefore) {
        configureBefore(scanner);
      }
      {
        std::lock_guard lock(state->mutex);
        if (scanner.rootPath() != state->rootPath) {
          return;
        }
      }
      scanner.enumerationDidStartForTesting = [state] {
        state->entered.open();
        (void)state->released.waitFor(std::chrono::seconds(10));  // a failed test still ends
      };
    };
  }

  void holdScansOf(std::string rootPath) {
    std::lock_guard lock(state_->mutex);
    state_->rootPath = std::move(rootPath);
  }

  ::testing::AssertionResult entered() {
    if (!state_->entered.waitFor(std::chrono::seconds(10))) {
      return ::testing::AssertionFailure() << "no full recovery started";
    }
    return ::testing::AssertionSuccess();
  }

  void release() { state_->released.open(); }

 private:
  struct State {
    std::mutex mutex;
    std::string rootPath;
    Gate entered;
    Gate released;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A walk whose first step never returns until the test releases it, deaf to cancellation: a
// directory read stuck in a hung file system.
class HangingEnumerator final : public FilesystemEnumerating {
 public:
  OrderedFilesystemEnumerationStep next(const std::stop_token&) override {
    entered.open();
    released.wait();
    return EnumerationFinished{};
  }
  void settleCurrentEntry(const std::stop_token&, bool, bool, std::optional<HardlinkID>) override {}

  Gate entered;
  Gate released;
};

}  // namespace quorrel::testing
