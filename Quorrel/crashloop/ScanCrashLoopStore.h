#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Quorrel/crashloop/ScanCrashLoopAttemptOutcome.h"
#include "Quorrel/crashloop/ScanCrashLoopConfiguration.h"
#include "Quorrel/crashloop/ScanCrashLoopScanKind.h"
#include "Quorrel/crashloop/ScanCrashLoopScanPhase.h"
#include "Quorrel/crashloop/ScanCrashLoopStoreView.h"
#include "Quorrel/crashloop/ScanCrashLoopTarget.h"
#include "platform/dispatch/Executor.h"
#include "platform/dispatch/Task.h"
#include "platform/random/Uuid.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// The memory of scan crash-loop protection: the current session with its open scan attempts and
// the incidents found after earlier sessions ended abnormally, kept in the private state file.
//
// Used on the main queue, which never waits on the disk: the state lives there, each operation
// changes it at once and answers its view, and hands the encoded document to the store's own
// queue, which writes the documents in order. A write that fails is posted back: from then on
// the store is read-only for the launch and reports the issue (the change handler hears of it).
// The file is read once, on that queue, by load(); no other operation may run before it answered.
//
// The store never fails towards its caller: a file that cannot be trusted arrives as an issue in
// the view, with no incidents, and is never rewritten.
class ScanCrashLoopStore {
 public:
  static constexpr std::string_view kQueueLabel = "ca.norrick.Quorrel.scan-crash-loop-store";

  // $XDG_STATE_HOME/Quorrel/scan-crash-guard/v1; none without a home folder.
  static std::optional<std::string> defaultDirectory();

  // `directory` none: there is no place for the history, which then loads as storageUnavailable.
  // Replies run on `mainQueue`, which must outlive them.
  ScanCrashLoopStore(std::optional<std::string> directory, const ScanCrashLoopConfiguration& configuration,
                     Executor& mainQueue);
  ~ScanCrashLoopStore();
  ScanCrashLoopStore(const ScanCrashLoopStore&) = delete;
  ScanCrashLoopStore& operator=(const ScanCrashLoopStore&) = delete;

  // Reads the file on the store's queue and calls `loaded` on the main queue once the state is
  // in place. The file is read once: later calls answer after that one read.
  void load(Task loaded);
  bool isLoaded() const;

  // Called on the main queue when a posted write failure changed the view.
  void setChangeHandler(std::function<void()> changed);

  // Each operation takes the time of its caller's clock.
  // Records the previous session's open attempts as incidents unless it announced its end,
  // prunes, and starts session `id`.
  ScanCrashLoopStoreView beginSession(const Uuid& id, Timestamp at);
  // capacityExceeded, recording nothing, when the session has its maximum of open attempts.
  ScanCrashLoopStoreView beginAttempt(const Uuid& id, const ScanCrashLoopTarget& target, ScanCrashLoopScanKind kind,
                                      ScanCrashLoopScanPhase phase, Timestamp at);
  // A path outside the target's root or an empty message keeps the previous one.
  ScanCrashLoopStoreView recordProgress(const Uuid& id, ScanCrashLoopScanPhase phase,
                                        const std::optional<std::string>& observedPath,
                                        const std::optional<std::string>& errorMessage, Timestamp at);
  // A completed scan, other than of one subtree, clears its location's incidents.
  ScanCrashLoopStoreView finishAttempt(const Uuid& id, ScanCrashLoopAttemptOutcome outcome, Timestamp at);
  ScanCrashLoopStoreView recordTerminationIntent(Timestamp at);
  ScanCrashLoopStoreView endSession(Timestamp at);
  ScanCrashLoopStoreView clearHistory(std::string_view stableKey, Timestamp at);
  ScanCrashLoopStoreView clearAllHistory();
  // Prunes, writing only when that dropped an incident.
  ScanCrashLoopStoreView currentView(Timestamp at);

  // Calls `reply` on the main queue once every document handed over before is on disk (or its
  // failure has been applied).
  void flush(Task reply);

 private:
  struct DiskSide;
  struct State;
  std::shared_ptr<State> state_;  // posted replies hold it weakly
};

}  // namespace quorrel
