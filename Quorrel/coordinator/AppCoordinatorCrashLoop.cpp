/*
 * Links crash-loop records, which know a volume by a stable key, with the volumes the coordinator
 * knows now. The key lookup serves both halves of the safety exclusion: proposing a path to
 * exclude from a block's last incident, and applying that proposal by saving the pattern, closing
 * the scan and clearing the history.
 */
#include <algorithm>
#include <utility>

#include "Quorrel/coordinator/AppCoordinator.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "platform/fs/FilePath.h"

namespace quorrel {

// The actor's own volume info wins; the viewer record under rootURL is the fallback for an actor
// the coordinator has no info for.
std::optional<VolumeInfo> AppCoordinator::scanCrashLoopVolumeInfo(const std::shared_ptr<CoordinatedVolumeActor>& actor,
                                                                  const std::optional<std::string>& rootURL) const {
  if (std::optional<VolumeInfo> known = volumeInfo(actor)) {
    return known;
  }
  if (rootURL) {
    if (const VolumeInfo* viewer = viewerRecords_.target(*rootURL)) {
      return *viewer;
    }
  }
  return std::nullopt;
}

// Searches handles first, then viewer records, then available volumes, and returns the first
// match, so a volume in use is preferred to one merely listed. A volume that yields no target
// never matches.
std::optional<VolumeInfo> AppCoordinator::volumeInfoForScanCrashLoopTargetKey(std::string_view stableKey) const {
  const auto matches = [stableKey](const VolumeInfo& volume) {
    const std::optional<ScanCrashLoopTarget> target = ScanCrashLoopAttempts::scanCrashLoopTarget(volume);
    return target && target->stableKey == stableKey;
  };
  for (const auto& [rootURL, handle] : handles_) {
    if (matches(handle.info)) {
      return handle.info;
    }
  }
  for (const auto& [rootURL, volume] : viewerRecords_.targets()) {
    if (matches(volume)) {
      return volume;
    }
  }
  const auto available = std::ranges::find_if(availableVolumes_, matches);
  return available != availableVolumes_.end() ? std::optional(*available) : std::nullopt;
}

std::optional<ScanCrashLoopExclusionCandidate> AppCoordinator::scanCrashLoopExclusionCandidate(
    const ScanCrashLoopBlock& block) const {
  const std::optional<VolumeInfo> volume = volumeInfoForScanCrashLoopTargetKey(block.target.stableKey);
  // The emptiness test must come before back(), which is undefined on an empty list.
  if (!volume || block.incidents.empty() || !block.incidents.back().lastObservedPath) {
    return std::nullopt;
  }
  // The path was observed under the root stored in the block, and the volume may now have a
  // different root, so it is rebased from the old root to the current one.
  std::optional<std::string> path = rebasedExclusionPath(*block.incidents.back().lastObservedPath,
                                                         block.target.rootPath, standardizePath(volume->rootURL));
  if (!path) {
    return std::nullopt;
  }
  return ScanCrashLoopExclusionCandidate{block.target.stableKey, volume->name, std::move(*path)};
}

void AppCoordinator::closeScansForSafetyExclusion(const ScanCrashLoopExclusionCandidate& candidate,
                                                  UserDefaults& defaults) {
  // An unknown key changes nothing at all: no pattern is saved and no history is cleared.
  const std::optional<VolumeInfo> volume = volumeInfoForScanCrashLoopTargetKey(candidate.targetKey);
  if (!volume) {
    return;
  }
  std::vector<std::string> patterns = SettingsStore::customExclusionPatterns(defaults);
  // Accepting the same candidate twice leaves one pattern, not two.
  if (std::ranges::find(patterns, candidate.path) == patterns.end()) {
    patterns.push_back(candidate.path);
    SettingsStore::setCustomExclusionPatterns(patterns, defaults);
  }
  // The pattern is stored before the scan is released, so a scan started afterwards finds it in
  // the settings.
  if (handles_.contains(volume->rootURL) || viewerWindows_.viewers().contains(volume->rootURL)) {
    releaseScan(volume->rootURL, std::string(safetyExclusionClosedReason), false, false);
  }
  if (const auto& controller = crashLoopAttempts_.scanCrashLoopController()) {
    controller->clearHistory(candidate.targetKey);
  }
}

}  // namespace quorrel
