/*
 * Runs clean-up passes over the starting-scan store, either directly for a caller or through the
 * schedule's queue. Both kinds end in Pass::run(), which cleans up and then has the main queue
 * announce the change. The start-up pass shares the clean-up but skips the announcements. Direct
 * callers get errors back, while queued passes record them.
 */
#include "Quorrel/savedscans/BaselineMaintenance.h"

#include <chrono>
#include <utility>

#include "Quorrel/diagnostics/DiagnosticsEventLog.h"
#include "Quorrel/preferences/PreferenceSession.h"
#include "platform/time/Timestamp.h"

namespace quorrel {
namespace {

DiagnosticsError diagnosticsErrorOf(const BaselineStoreError& error) {
  // A file error is reported with its own details; other payloads are reduced to the error code.
  if (const auto* fileError = std::get_if<FileError>(&error.payload)) {
    return DiagnosticsError::of(*fileError);
  }
  return DiagnosticsError::of(error.code());
}

void recordCleanupFailure(const BaselineStoreError& error) {
  DiagnosticsEventLog::record(DiagnosticsEvent::growthRetentionCleanupFailed, diagnosticsErrorOf(error));
}

// Stale temporaries first, then pruning by the settings, both against one date.
std::expected<BaselineStore::MaintenanceResult, BaselineStoreError> cleanUp(const BaselineStore& store, Timestamp now) {
  auto temporaries = store.removeStaleTemporaryFiles(now - BaselineStore::kStaleTemporaryAge);
  if (!temporaries) {
    return std::unexpected(BaselineStoreError{temporaries.error()});
  }
  auto pruned = store.prune(BaselineStore::currentRetentionPolicy(), now);
  // Temporaries removed above stay removed when pruning fails; only the list of them is lost, as
  // the error replaces the whole result.
  if (!pruned) {
    return std::unexpected(pruned.error());
  }
  return BaselineStore::MaintenanceResult{std::move(*pruned), std::move(*temporaries)};
}

}  // namespace

// pass_ must stay declared before schedule_, since the schedule's callback copies it during
// construction. The main queue and the center are held by pointer and have to outlive every queued
// pass.
BaselineMaintenance::BaselineMaintenance(BaselineStore store, Clock& clock, Executor& mainQueue,
                                         NotificationCenter& center, CurrentDate currentDate)
    : pass_{std::move(store), &mainQueue, &center, std::move(currentDate)},
      schedule_(clock, [pass = pass_] { pass.runRecordingFailure(); }) {
  schedule_.post([pass = pass_] { pass.startUpCleanUp(); });
}

Timestamp BaselineMaintenance::systemDate() {
  return currentTimestamp();
}

std::expected<BaselineStore::MaintenanceResult, BaselineStoreError> BaselineMaintenance::runMaintenance() {
  // The direct pass does the pending one's work, so running both would be wasted effort.
  schedule_.cancelPending();
  return pass_.run();
}

void BaselineMaintenance::scheduleMaintenance() { schedule_.scheduleMaintenance(); }

void BaselineMaintenance::whenQueuedPassesFinish(Task task) { schedule_.post(std::move(task)); }

std::expected<BaselineStore::MaintenanceResult, BaselineStoreError> BaselineMaintenance::Pass::run() const {
  if (isReadOnlyModeEnabled()) {
    auto entries = store.storageEntries();
    if (!entries) {
      return std::unexpected(BaselineStoreError{entries.error()});
    }
    const auto usage = BaselineStore::StorageUsage::of(*entries);
    // Nothing is removed, so the same usage fills both places and the removal lists stay empty.
    return BaselineStore::MaintenanceResult{{usage, usage, {}}, {}};
  }
  auto result = cleanUp(store, currentDate());
  if (!result) {
    return result;
  }
  // Removed temporaries do not count as a history change; only pruned starting scans do.
  const bool historyChanged = !result->retention.removedURLs.empty();
  // Captures the pointer and the flag instead of `this`, because the pass may be gone when the
  // main queue gets here. "Storage changed" is posted even if nothing was removed.
  mainQueue->post([center = center, historyChanged] {
    center->post(std::string(BaselineStore::kStorageChangedNotification));
    if (historyChanged) {
      center->post(std::string(BaselineStore::kHistoryChangedNotification));
    }
  });
  return result;
}

void BaselineMaintenance::Pass::runRecordingFailure() const {
  // A queued pass has no caller to return an error to, so the event log receives it.
  if (auto result = run(); !result) {
    recordCleanupFailure(result.error());
  }
}

// Unlike a pass, announces nothing: no window has read the store yet.
void BaselineMaintenance::Pass::startUpCleanUp() const {
  if (isReadOnlyModeEnabled()) {
    return;
  }
  if (auto result = cleanUp(store, currentDate()); !result) {
    recordCleanupFailure(result.error());
  }
}

}  // namespace quorrel
