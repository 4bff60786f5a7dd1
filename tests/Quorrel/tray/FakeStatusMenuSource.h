/*
 * Supplies the status menu with state that a test writes directly into public fields. The
 * overrides compute nothing beyond a lookup, so a changed field shows in the next call, with no
 * refresh step. The free functions build volumes and progress values with the details a menu test
 * rarely cares about already filled in.
 */
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Quorrel/tray/StatusMenuContent.h"

namespace quorrel::testing_status_menu {

// The coordinator's state as the status menu reads it, filled in by each case.
struct FakeStatusMenuSource final : StatusMenuSource {
  // The defaults describe an empty menu: no error, roots, volumes or viewers, and the update entry
  // omitted. A test sets just what it is about.
  DistributionMode mode = DistributionMode::direct;
  std::optional<std::string> errorMessage;
  std::vector<AuthorizedRoot> roots;
  std::vector<AuthorizedRootAuthorizationStatus> statuses;
  std::vector<VolumeInfo> visibleVolumes;
  std::vector<VolumeInfo> sources;
  std::map<std::string, VolumeActorHandle> handleMap;
  std::vector<OpenViewerDescriptor> viewers;
  // This set and the maps are keyed by the exact root string. Nothing is normalised, so "/data"
  // and "/data/" are different entries.
  std::set<std::string> forgettable;
  std::map<std::string, MenuBarTargetScanState> targetStates;
  std::map<std::string, PrimaryVisualizationCompleteness> completeness;
  SoftwareUpdateSnapshot updates{SoftwareUpdateVisibility::omitted, std::nullopt};

  DistributionMode distributionMode() const override { return mode; }
  std::optional<std::string> authorizationErrorMessage() const override { return errorMessage; }
  std::vector<AuthorizedRoot> authorizedRoots() const override { return roots; }
  std::vector<AuthorizedRootAuthorizationStatus> authorizationStatuses() const override { return statuses; }
  std::vector<VolumeInfo> availableVolumes() const override { return visibleVolumes; }
  std::vector<VolumeInfo> scanSourceVolumes() const override { return sources; }
  // Returns the map itself, not a copy, so a caller that keeps the reference sees handles added
  // later.
  const std::map<std::string, VolumeActorHandle>& handles() const override { return handleMap; }
  std::vector<OpenViewerDescriptor> openViewers() const override { return viewers; }
  bool canForgetScan(const std::string& rootURL) const override { return forgettable.contains(rootURL); }
  std::optional<MenuBarTargetScanState> menuBarTargetScanState(const std::string& rootURL) const override {
    const auto found = targetStates.find(rootURL);
    // A root without an entry gives nullopt, which keeps "no state known" apart from any real
    // state.
    return found == targetStates.end() ? std::nullopt : std::optional(found->second);
  }
  std::optional<PrimaryVisualizationCompleteness> viewerCompleteness(const std::string& rootURL) const override {
    const auto found = completeness.find(rootURL);
    return found == completeness.end() ? std::nullopt : std::optional(found->second);
  }
  SoftwareUpdateSnapshot softwareUpdateSnapshot() const override { return updates; }

  // The id, the map key and the volume's root are the same string, so a lookup by root finds the
  // matching handle. Adding the same root again replaces the earlier handle.
  void addHandle(const VolumeInfo& volume, VolumeTier tier, VolumeActorHandleStatus status) {
    VolumeActorHandle handle;
    handle.id = volume.rootURL;
    handle.info = volume;
    handle.tier = tier;
    handle.status = status;
    handleMap.insert_or_assign(volume.rootURL, handle);
  }
};

// Callers choose the root, name, type and kind; the four flags and the two absent values are the
// same for each volume built here.
inline VolumeInfo localVolume(std::string root, std::string name, std::string type = "ext4",
                       ScanRootKind kind = ScanRootKind::volume) {
  return VolumeInfo::make(std::move(root), kind, std::nullopt, std::move(name), true, false, false, true,
                          std::move(type), std::nullopt);
}

inline ScanProgress progressOf(std::int64_t filesSeen) {
  ScanProgress progress;
  progress.filesSeen = filesSeen;
  return progress;
}

}  // namespace quorrel::testing_status_menu
