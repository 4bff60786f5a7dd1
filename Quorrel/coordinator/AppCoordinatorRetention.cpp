/*
 * Decides which finished scans may leave memory and lets them go: on request, beyond a configured
 * count, or when memory runs short. Candidates are worked out afresh from handles_ and the
 * last-access dates, put in order by ScanMemoryGovernor and passed to releaseScan one at a time.
 * The two automatic paths ask canReleaseCompletedScan again before each release, since a release
 * changes the tables the list was built from. installScanMemoryGovernor sets up the governor and
 * the settings observer, and stopScanMemoryGovernor drops both.
 */
#include <utility>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/coordinator/AppCoordinator.h"
#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

// Duplicate jobs are asked for without trailing slashes, so a root kept as "/Volumes/A/" is looked
// up as "/Volumes/A".
bool isDuplicateJobRunning(const DuplicateAnalysisCoordinator& duplicates, const std::string& rootURL) {
  return duplicates.isJobRunning(std::string(trimmingTrailingSlashes(rootURL)));
}

}  // namespace

// Stricter than canForgetScan: tier and status must both be snapshot, and a registered viewer
// keeps the scan in memory. A root without a handle answers false.
bool AppCoordinator::canReleaseCompletedScan(const std::string& rootURL) const {
  const auto found = handles_.find(rootURL);
  if (found == handles_.end()) {
    return false;
  }
  const VolumeActorHandle& handle = found->second;
  return handle.tier == VolumeTier::snapshot && handle.status == VolumeActorHandleStatus::snapshot &&
         !handle.scanActivity && !viewerWindows_.viewers().contains(rootURL) &&
         !isDuplicateJobRunning(*duplicateAnalysis_, rootURL);
}

bool AppCoordinator::canForgetScan(const std::string& rootURL) const {
  const auto found = handles_.find(rootURL);
  if (found == handles_.end()) {
    return false;
  }
  const VolumeActorHandle& handle = found->second;
  // An open viewer does not stand in the way here, as forgetScan offers its window to a
  // replacement first. The idle status that a new runtime starts with is not settled, so such a
  // scan is refused.
  const bool settled = handle.status == VolumeActorHandleStatus::watching ||
                       handle.status == VolumeActorHandleStatus::snapshot ||
                       handle.status == VolumeActorHandleStatus::aborted;
  return settled && !handle.scanActivity && !isDuplicateJobRunning(*duplicateAnalysis_, rootURL);
}

std::vector<ScanMemoryRetentionCandidate> AppCoordinator::scanMemoryRetentionCandidates() const {
  std::vector<ScanMemoryRetentionCandidate> candidates;
  for (const auto& [rootURL, handle] : handles_) {
    if (!canReleaseCompletedScan(rootURL)) {
      continue;
    }
    // A scan without a recorded access gets the smallest time point and so counts as older than
    // any dated one.
    const auto accessed = retainedScanLastAccessDates_.find(rootURL);
    candidates.push_back({rootURL,
                          accessed != retainedScanLastAccessDates_.end() ? accessed->second : Clock::TimePoint::min(),
                          std::nullopt});
  }
  return ScanMemoryGovernor::sortedForRelease(std::move(candidates));
}

std::vector<RetainedScanMemoryItem> AppCoordinator::retainedScanMemoryItems() const {
  std::vector<RetainedScanMemoryItem> items;
  for (const ScanMemoryRetentionCandidate& candidate : scanMemoryRetentionCandidates()) {
    if (const auto handle = handles_.find(candidate.rootURL); handle != handles_.end()) {
      items.push_back({candidate.rootURL, handle->second.info.name, handle->second.info.rootURL,
                       candidate.lastAccessedAt});
    }
  }
  return items;
}

bool AppCoordinator::forgetScan(const std::string& rootURL) {
  if (!canForgetScan(rootURL)) {
    return false;
  }
  // The window has to be handed over before the release, because releaseScan is told not to keep
  // the viewer and closes the one still registered. The result is ignored: the scan is forgotten
  // with or without a replacement window.
  handOverToForgottenScanWindow(rootURL);
  releaseScan(rootURL, std::string(forgottenReason), false, false);
  return true;
}

void AppCoordinator::noteScanAccessed(const std::string& rootURL, Clock::TimePoint at) {
  // Without this test a late access could leave a date behind for a root whose handle releaseScan
  // has already removed.
  if (handles_.contains(rootURL)) {
    retainedScanLastAccessDates_.insert_or_assign(rootURL, at);
  }
}

void AppCoordinator::noteScanAccessed(const std::shared_ptr<CoordinatedVolumeActor>& actor, Clock::TimePoint at) {
  for (const auto& [rootURL, handle] : handles_) {
    if (handle.actor == actor) {
      noteScanAccessed(rootURL, at);
      return;
    }
  }
}

void AppCoordinator::enforceRetainedScanLimit() {
  if (isShuttingDown_) {
    return;
  }
  const std::int64_t limit = SettingsStore::maximumRetainedClosedScans(*services_.defaults);
  for (const std::string& rootURL : ScanMemoryGovernor::candidatesBeyondRetentionLimit(scanMemoryRetentionCandidates(), limit)) {
    // Releasing an earlier candidate closes windows and emits scanSourcesChanged_, so a later one
    // may have changed since the list was made.
    if (!canReleaseCompletedScan(rootURL)) {
      continue;
    }
    duplicateAnalysis_->discardJob(rootURL);
    releaseScan(rootURL, std::string(releasedFromMemoryReason), false, false);
  }
}

bool AppCoordinator::relieveScanMemory(const ScanMemoryReliefTrigger& trigger) {
  std::vector<ScanMemoryRetentionCandidate> candidates = scanMemoryRetentionCandidates();
  std::vector<std::string> selected;
  switch (trigger.kind) {
    case ScanMemoryReliefTrigger::Kind::highMemory: {
      const ProcessMemorySnapshot reading = trigger.reading.value_or(ProcessMemorySnapshot{});
      selected = ScanMemoryGovernor::candidatesForHighMemory(std::move(candidates), reading.usedBytes, reading.totalSystemBytes);
      break;
    }
    case ScanMemoryReliefTrigger::Kind::memoryPressureWarning:
      selected = ScanMemoryGovernor::oldestCandidate(std::move(candidates));
      break;
    case ScanMemoryReliefTrigger::Kind::memoryPressureCritical:
      selected = ScanMemoryGovernor::allCandidates(std::move(candidates));
      break;
  }
  // Reports actual releases, not selections: if three scans are selected and all three are busy by
  // now, the governor gets false.
  bool released = false;
  for (const std::string& rootURL : selected) {
    if (!canReleaseCompletedScan(rootURL)) {
      continue;
    }
    duplicateAnalysis_->discardJob(rootURL);
    releaseScan(rootURL, std::string(releasedFromMemoryReason), false, false);
    released = true;
  }
  return released;
}

bool AppCoordinator::isAutomaticCompletedScanReleaseEnabled() const {
  return SettingsStore::automaticCompletedScanReleaseEnabled(*services_.defaults);
}

void AppCoordinator::installScanMemoryGovernor() {
  if (scanMemoryGovernor_) {
    return;
  }
  // The coordinator owns the governor, so a strong pointer in these callbacks would form a cycle
  // and keep both alive.
  const std::weak_ptr<AppCoordinator> weak = weak_from_this();
  scanMemoryGovernor_ = ScanMemoryGovernor::make(
      *services_.clock, mainQueue(),
      {[weak] {
         const auto self = weak.lock();
         return self && self->isAutomaticCompletedScanReleaseEnabled();
       },
       services_.memoryReader,
       [weak](const ScanMemoryReliefTrigger& trigger) {
         const auto self = weak.lock();
         return self && self->relieveScanMemory(trigger);
       }},
      services_.memoryPressureReader);
  scanMemoryGovernor_->start();
  scanMemorySettingsObserver_ = services_.notifications->addObserver(
      std::string(settings_notifications::scanMemorySettingsChanged), mainQueue(), [weak](const Notification&) {
        if (const auto self = weak.lock()) {
          self->enforceRetainedScanLimit();
        }
      });
  // The observer reacts only to later changes, so the present limit is applied once here.
  enforceRetainedScanLimit();
}

// Can be called again or without a governor. The emptied pointer lets installScanMemoryGovernor
// build a new one afterwards.
void AppCoordinator::stopScanMemoryGovernor() {
  if (scanMemoryGovernor_) {
    scanMemoryGovernor_->stop();
    scanMemoryGovernor_.reset();
  }
  scanMemorySettingsObserver_.reset();
}

}  // namespace quorrel
