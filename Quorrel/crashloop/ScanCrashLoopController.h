#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "Quorrel/crashloop/ScanCrashLoopAdmission.h"
#include "Quorrel/crashloop/ScanCrashLoopAttemptOutcome.h"
#include "Quorrel/crashloop/ScanCrashLoopScanKind.h"
#include "Quorrel/crashloop/ScanCrashLoopScanPhase.h"
#include "Quorrel/crashloop/ScanCrashLoopSnapshot.h"
#include "Quorrel/crashloop/ScanCrashLoopStore.h"
#include "Quorrel/crashloop/ScanCrashLoopTarget.h"
#include "platform/dispatch/Task.h"
#include "platform/observation/ObservationSignal.h"
#include "platform/random/Uuid.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// The one way the app uses scan crash-loop protection: it begins and ends this launch's session,
// follows scan attempts into the store, answers whether a location may be scanned (admission),
// keeps the one-shot overrides that let one attempt through a pause, and publishes a snapshot
// of the paused locations for the Safety settings and the repeated-exit warning.
//
// Used on the main queue. The store's history is read once when the session starts (or the
// first call needs it); calls made meanwhile wait for it, in order, and an admission is answered
// once it is there. Protection fails open: a history that cannot be trusted pauses nothing.
class ScanCrashLoopController {
 public:
  using CurrentDate = std::function<Timestamp()>;
  using AdmissionReply = std::move_only_function<void(ScanCrashLoopAdmission)>;

  // Two abnormal sessions pause a location; progress reaches the disk at most once a second per
  // attempt unless it carries an error.
  static constexpr std::int64_t kAbnormalSessionThreshold = 2;
  static constexpr Timestamp::duration kProgressPersistenceInterval = std::chrono::seconds(1);

  // The store holds the configuration; the threshold and interval above are the controller's own.
  ScanCrashLoopController(std::unique_ptr<ScanCrashLoopStore> store, const Uuid& sessionID, CurrentDate now);
  ScanCrashLoopController(const ScanCrashLoopController&) = delete;
  ScanCrashLoopController& operator=(const ScanCrashLoopController&) = delete;

  const ScanCrashLoopSnapshot& snapshot() const { return snapshot_; }
  // Called on every publication, also when the snapshot did not change.
  void setSnapshotObserver(std::function<void(const ScanCrashLoopSnapshot&)> observer);
  // Emitted on every publication too, for the views that follow the snapshot while they live.
  ObservationSignal<> snapshotPublished;

  // Begins this launch's session in the store, once per process.
  void startSession();
  // Publishes the store's current view, without starting the session.
  void refresh();
  // Starts the session if needed and answers from the history as of now: `reply` runs at once
  // when the history is loaded, else when it is.
  void admission(const std::string& stableKey, AdmissionReply reply);
  // Lets the next attempt on a paused location through once; nothing for a location not paused.
  void allowNextAttempt(const std::string& stableKey);

  void beginAttempt(const Uuid& id, const ScanCrashLoopTarget& target, ScanCrashLoopScanKind kind);
  void recordProgress(const Uuid& id, ScanCrashLoopScanPhase phase, std::optional<std::string> observedPath,
                      std::optional<std::string> errorMessage);
  void finishAttempt(const Uuid& id, ScanCrashLoopAttemptOutcome outcome);

  // The app is about to quit: this session's open attempts no longer count as a crash.
  void recordTerminationIntent();
  // The last step of an orderly shutdown.
  void endSession();

  void clearHistory(const std::string& stableKey);
  void clearAllHistory();

  // `reply` runs on the main queue once every change asked for so far is on disk.
  void flush(Task reply);

 private:
  // Runs `step` once the store's history is loaded (at once when it is), in call order.
  void whenLoaded(Task step);
  void publish(const ScanCrashLoopStoreView& view);
  void republish();
  ScanCrashLoopAdmission decide(const std::string& stableKey);

  std::unique_ptr<ScanCrashLoopStore> store_;
  Uuid sessionID_;
  CurrentDate now_;
  ScanCrashLoopSnapshot snapshot_;
  std::function<void(const ScanCrashLoopSnapshot&)> observer_;
  bool didStart_ = false;
  std::set<std::string> oneShotOverrideTargetKeys_;
  std::map<std::string, Timestamp> lastProgressPersistenceDates_;  // by attempt id text
};

}  // namespace quorrel
