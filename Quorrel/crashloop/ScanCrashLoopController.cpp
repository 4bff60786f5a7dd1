/*
 * Passes calls on to the store and turns the view it returns into a published snapshot. Store work
 * goes through whenLoaded(), so it may run later than the call; the time it records is taken at
 * the call. The one-shot overrides and the progress times live only in memory here and change at
 * once, before the store step. publish() rebuilds the blocks from a store view, while republish()
 * only carries a changed override set into the existing snapshot.
 */
#include "Quorrel/crashloop/ScanCrashLoopController.h"

#include <utility>

#include "Quorrel/crashloop/ScanCrashLoopBlocks.h"

namespace quorrel {

ScanCrashLoopController::ScanCrashLoopController(std::unique_ptr<ScanCrashLoopStore> store, const Uuid& sessionID,
                                                 CurrentDate now)
    : store_(std::move(store)), sessionID_(sessionID), now_(std::move(now)) {
  // A write that failed on the disk makes the history read-only: the snapshot shows the issue.
  store_->setChangeHandler([this] { publish(store_->currentView(now_())); });
}

void ScanCrashLoopController::setSnapshotObserver(std::function<void(const ScanCrashLoopSnapshot&)> observer) {
  observer_ = std::move(observer);
}

void ScanCrashLoopController::startSession() {
  // The flag is set before the history has loaded, so a second call during loading does not queue
  // another beginSession().
  if (std::exchange(didStart_, true)) {
    return;
  }
  whenLoaded([this, at = now_()] { publish(store_->beginSession(sessionID_, at)); });
}

void ScanCrashLoopController::refresh() {
  whenLoaded([this, at = now_()] { publish(store_->currentView(at)); });
}

void ScanCrashLoopController::admission(const std::string& stableKey, AdmissionReply reply) {
  startSession();
  whenLoaded([this, stableKey, at = now_(), reply = std::move(reply)]() mutable {
    // decide() reads snapshot_, so the current view is published first; otherwise the answer could
    // rest on older blocks.
    publish(store_->currentView(at));
    reply(decide(stableKey));
  });
}

// Asking does not use up an override: while the pause lasts, repeated calls get the same answer
// until beginAttempt() removes it.
ScanCrashLoopAdmission ScanCrashLoopController::decide(const std::string& stableKey) {
  const ScanCrashLoopBlock* block = snapshot_.block(stableKey);
  const bool overridden = oneShotOverrideTargetKeys_.contains(stableKey);
  if (block != nullptr) {
    return overridden ? ScanCrashLoopAdmission::allowedByOneShotOverride() : ScanCrashLoopAdmission::blocked(*block);
  }
  if (overridden) {
    // The pause went away (its history aged out or was cleared): the override has no use left.
    oneShotOverrideTargetKeys_.erase(stableKey);
    republish();
  }
  return ScanCrashLoopAdmission::allowed();
}

void ScanCrashLoopController::allowNextAttempt(const std::string& stableKey) {
  // Checked against the last published snapshot, without asking the store.
  if (snapshot_.block(stableKey) == nullptr) {
    return;
  }
  oneShotOverrideTargetKeys_.insert(stableKey);
  republish();
}

void ScanCrashLoopController::beginAttempt(const Uuid& id, const ScanCrashLoopTarget& target,
                                           ScanCrashLoopScanKind kind) {
  startSession();
  oneShotOverrideTargetKeys_.erase(target.stableKey);
  // With no earlier time on record, the attempt's first progress report goes straight to the
  // store.
  lastProgressPersistenceDates_.erase(id.text());
  whenLoaded([this, id, target, kind, at = now_()] {
    publish(store_->beginAttempt(id, target, kind, ScanCrashLoopScanPhase::admitted, at));
  });
}

void ScanCrashLoopController::recordProgress(const Uuid& id, ScanCrashLoopScanPhase phase,
                                             std::optional<std::string> observedPath,
                                             std::optional<std::string> errorMessage) {
  // After a report at 10.0 s, one at 10.4 s is dropped and one at 11.0 s passes. An error at 10.4
  // s passes too and restarts the interval, so the next plain report passes from 11.4 s. Dropped
  // reports are not kept for later.
  const Timestamp at = now_();
  const auto last = lastProgressPersistenceDates_.find(id.text());
  if (last != lastProgressPersistenceDates_.end() && !errorMessage) {
    const Timestamp::duration sinceLast = at - last->second;
    // A clock that went back gets through: the gap cannot be trusted.
    if (sinceLast >= Timestamp::duration::zero() && sinceLast < kProgressPersistenceInterval) {
      return;
    }
  }
  lastProgressPersistenceDates_.insert_or_assign(id.text(), at);
  whenLoaded([this, id, phase, observedPath = std::move(observedPath), errorMessage = std::move(errorMessage), at] {
    publish(store_->recordProgress(id, phase, observedPath, errorMessage, at));
  });
}

void ScanCrashLoopController::finishAttempt(const Uuid& id, ScanCrashLoopAttemptOutcome outcome) {
  lastProgressPersistenceDates_.erase(id.text());
  whenLoaded([this, id, outcome, at = now_()] { publish(store_->finishAttempt(id, outcome, at)); });
}

void ScanCrashLoopController::recordTerminationIntent() {
  if (!didStart_) {
    return;
  }
  whenLoaded([this, at = now_()] { publish(store_->recordTerminationIntent(at)); });
}

void ScanCrashLoopController::endSession() {
  // Without a started session this returns before whenLoaded(), so the call does not load the
  // history.
  if (!didStart_) {
    return;
  }
  lastProgressPersistenceDates_.clear();
  oneShotOverrideTargetKeys_.clear();
  whenLoaded([this, at = now_()] { publish(store_->endSession(at)); });
}

void ScanCrashLoopController::clearHistory(const std::string& stableKey) {
  // Erased before the step runs, so the snapshot published there no longer lists this override.
  oneShotOverrideTargetKeys_.erase(stableKey);
  whenLoaded([this, stableKey, at = now_()] { publish(store_->clearHistory(stableKey, at)); });
}

void ScanCrashLoopController::clearAllHistory() {
  oneShotOverrideTargetKeys_.clear();
  whenLoaded([this] { publish(store_->clearAllHistory()); });
}

void ScanCrashLoopController::flush(Task reply) {
  // Changes still waiting for the history are handed to the store first.
  whenLoaded([this, reply = std::move(reply)]() mutable { store_->flush(std::move(reply)); });
}

void ScanCrashLoopController::whenLoaded(Task step) {
  if (store_->isLoaded()) {
    // Runs inside the caller's own call, so observers may be told before the public method
    // returns.
    step();
  } else {
    store_->load(std::move(step));
  }
}

void ScanCrashLoopController::publish(const ScanCrashLoopStoreView& view) {
  // With capacityExceeded the blocks are still computed; with corruptState the list is empty. The
  // snapshot carries the issue either way.
  const bool trusted = !view.availabilityIssue || keepsBlocks(*view.availabilityIssue);
  snapshot_ = ScanCrashLoopSnapshot{trusted ? scanCrashLoopBlocks(view.incidents, kAbnormalSessionThreshold)
                                            : std::vector<ScanCrashLoopBlock>{},
                                    view.availabilityIssue, oneShotOverrideTargetKeys_};
  // snapshot_ is already replaced, so snapshot() gives the new state inside the observer and the
  // signal's handlers.
  if (observer_) {
    observer_(snapshot_);
  }
  snapshotPublished.emit();
}

void ScanCrashLoopController::republish() {
  // Blocks and issue stay as last published, since an override changes neither.
  snapshot_.oneShotOverrideTargetKeys = oneShotOverrideTargetKeys_;
  if (observer_) {
    observer_(snapshot_);
  }
  snapshotPublished.emit();
}

}  // namespace quorrel
