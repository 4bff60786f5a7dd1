/*
 * Backs the Resource Usage settings: limits on how long completed scans stay in memory, and the
 * manual release of a single scan. RetainedScanSource wraps the coordinator in plain functions, so
 * the model reaches scans only through them and re-emits changed when their sources do.
 * Preferences are cached at construction and written through by the setters. A manual release
 * takes two steps, requestRelease and then confirmRelease or cancelRelease, with the chosen item
 * held in between.
 */
#include "Quorrel/settings/ResourceUsageSettingsModel.h"

#include <algorithm>
#include <utility>

#include "Quorrel/diagnostics/ScanMemoryGovernor.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "platform/format/ByteCountFormatter.h"

namespace quorrel {

// The calls hold the coordinator weakly, so settings do not keep it alive. Once it is gone the
// list is empty, canRelease answers false and the two actions do nothing. Each successful lock
// keeps it alive for the length of that call.
RetainedScanSource RetainedScanSource::of(const std::shared_ptr<AppCoordinator>& coordinator) {
  if (!coordinator) {
    return {.items = [] { return std::vector<RetainedScanMemoryItem>{}; }};
  }
  const std::weak_ptr<AppCoordinator> weak = coordinator;
  return {.items =
              [weak] {
                const auto alive = weak.lock();
                return alive ? alive->retainedScanMemoryItems() : std::vector<RetainedScanMemoryItem>{};
              },
          .canRelease =
              [weak](const std::string& rootURL) {
                const auto alive = weak.lock();
                return alive && alive->canReleaseCompletedScan(rootURL);
              },
          .discardDuplicateJob =
              [weak](const std::string& rootURL) {
                if (const auto alive = weak.lock()) {
                  alive->duplicateAnalysisCoordinator().discardJob(rootURL);
                }
              },
          .release =
              [weak](const std::string& rootURL, const std::string& reason) {
                if (const auto alive = weak.lock()) {
                  alive->releaseScan(rootURL, reason, false, false);
                }
              },
          // Viewers opening and closing, and scans finishing.
          .changes = {coordinator->scanSourcesChanged(), coordinator->handlesChanged()}};
}

ResourceUsageSettingsModel::ResourceUsageSettingsModel(std::shared_ptr<UserDefaults> defaults,
                                                       RetainedScanSource source, std::int64_t installedMemoryBytes)
    : defaults_(std::move(defaults)),
      source_(std::move(source)),
      installedMemoryBytes_(installedMemoryBytes),
      maximumRetainedClosedScans_(SettingsStore::maximumRetainedClosedScans(*defaults_)),
      automaticReleaseEnabled_(SettingsStore::automaticCompletedScanReleaseEnabled(*defaults_)),
      watchFatigueWarningEnabled_(SettingsStore::watchFatigueWarningEnabled(*defaults_)) {
  // Reads the member, because the source parameter was moved from in the initialiser list.
  for (const ObservationSubscriptions<>& change : source_.changes) {
    sourceChanges_.push_back(change.subscribe([this] { changed.emit(); }));
  }
}

// Zero gets its own text because it keeps no closed scan at all rather than lifting the limit.
std::string_view ResourceUsageSettingsModel::retainedCountCaption() const {
  return maximumRetainedClosedScans_ == 0
             ? "0 means a completed scan is forgotten as soon as no scan window is open. This limit always applies."
             : "This numeric limit always applies, even when automatic memory-pressure relief is turned off.";
}

std::string ResourceUsageSettingsModel::reliefCaption() const {
  return "Quorrel checks about once a minute. On this computer, significant use starts at about " +
         formatMemoryByteCount(significantUseBytes(installedMemoryBytes_)) +
         "; a memory-pressure warning from the system can also trigger relief. Automatic relief never touches active "
         "scans, open scan windows, or Watch roots, and an active duplicate check is allowed to finish.";
}

// Asks the governor for its threshold instead of repeating the formula, so the figure in
// reliefCaption follows any change made there.
std::int64_t ResourceUsageSettingsModel::significantUseBytes(std::int64_t installedMemoryBytes) {
  return ScanMemoryGovernor::highMemoryThreshold(installedMemoryBytes);
}

void ResourceUsageSettingsModel::setMaximumRetainedClosedScans(std::int64_t count) {
  // Clamping comes before the comparison: with the highest value already shown, a larger request
  // clamps to it and returns without a write or a signal.
  count = std::clamp(count, maximumRetainedLow, maximumRetainedHigh);
  if (count == maximumRetainedClosedScans_) {
    return;
  }
  maximumRetainedClosedScans_ = count;
  SettingsStore::setMaximumRetainedClosedScans(count, *defaults_);
  changed.emit();
}

void ResourceUsageSettingsModel::setAutomaticReleaseEnabled(bool enabled) {
  if (enabled == automaticReleaseEnabled_) {
    return;
  }
  automaticReleaseEnabled_ = enabled;
  // The store is written before the signal, so a listener that reads the preference sees the new
  // value.
  SettingsStore::setAutomaticCompletedScanReleaseEnabled(enabled, *defaults_);
  changed.emit();
}

void ResourceUsageSettingsModel::setWatchFatigueWarningEnabled(bool enabled) {
  if (enabled == watchFatigueWarningEnabled_) {
    return;
  }
  watchFatigueWarningEnabled_ = enabled;
  SettingsStore::setWatchFatigueWarningEnabled(enabled, *defaults_);
  changed.emit();
}

// A source without an items function gives an empty list instead of throwing on the call.
std::vector<RetainedScanMemoryItem> ResourceUsageSettingsModel::retainedScans() const {
  return source_.items ? source_.items() : std::vector<RetainedScanMemoryItem>{};
}

std::string ResourceUsageSettingsModel::confirmationMessage(const RetainedScanMemoryItem& item) {
  return "Quorrel will forget the completed scan for " + item.displayName +
         ". Its files and the separate Memory Timeline will not be changed. A new scan will be required to view it "
         "again.";
}

// Releases nothing yet. A second request replaces the item of the first, so at most one
// confirmation is pending.
void ResourceUsageSettingsModel::requestRelease(RetainedScanMemoryItem item) {
  pendingRelease_ = std::move(item);
  changed.emit();
}

void ResourceUsageSettingsModel::cancelRelease() {
  pendingRelease_.reset();
  changed.emit();
}

void ResourceUsageSettingsModel::confirmRelease() {
  if (!pendingRelease_) {
    return;
  }
  // Takes the item out before anything is released. Signals set off by the release then find no
  // pending confirmation, and a second confirm returns at the guard. The item's id serves as the
  // root URL.
  const std::string rootURL = std::exchange(pendingRelease_, std::nullopt)->id;
  // Asked again here because the scan may have been opened or dropped since the request. Only
  // canRelease is tested for presence, so a source that sets it must also set the two actions
  // below.
  if (source_.canRelease && source_.canRelease(rootURL)) {
    // The duplicate job goes first, while the scan it belongs to is still held.
    source_.discardDuplicateJob(rootURL);
    source_.release(rootURL, std::string(AppCoordinator::releasedFromMemoryReason));
  }
  // Emitted even when the release was refused, since the pending item is gone either way and the
  // view has to drop its confirmation.
  changed.emit();
}

}  // namespace quorrel
