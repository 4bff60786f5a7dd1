#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/access/AuthorizedRoot.h"
#include "Quorrel/access/AuthorizedRootAuthorizationStatus.h"
#include "Quorrel/access/VolumeInfo.h"
#include "Quorrel/coordinator/AppCoordinator.h"
#include "Quorrel/coordinator/DistributionMode.h"
#include "Quorrel/coordinator/MenuBarTargetScanState.h"
#include "Quorrel/coordinator/SoftwareUpdateSurface.h"
#include "Quorrel/coordinator/VolumeActorHandle.h"
#include "Quorrel/coverageviews/PrimaryVisualizationCompleteness.h"
#include "Quorrel/guide/FeatureGuideProgressStore.h"
#include "Quorrel/tray/MenuBarScanActivity.h"
#include "Quorrel/tray/MenuModel.h"
#include "Quorrel/tray/RefreshRateMenu.h"

namespace quorrel {

// What the status menu is built from: the coordinator's published state and its answers about
// one root. The app reads its coordinator; a test fills in a fake.
class StatusMenuSource {
 public:
  virtual ~StatusMenuSource() = default;
  virtual DistributionMode distributionMode() const = 0;
  virtual std::optional<std::string> authorizationErrorMessage() const = 0;
  virtual std::vector<AuthorizedRoot> authorizedRoots() const = 0;
  virtual std::vector<AuthorizedRootAuthorizationStatus> authorizationStatuses() const = 0;
  virtual std::vector<VolumeInfo> availableVolumes() const = 0;
  virtual std::vector<VolumeInfo> scanSourceVolumes() const = 0;
  virtual const std::map<std::string, VolumeActorHandle>& handles() const = 0;
  virtual std::vector<OpenViewerDescriptor> openViewers() const = 0;
  virtual bool canForgetScan(const std::string& rootURL) const = 0;
  virtual std::optional<MenuBarTargetScanState> menuBarTargetScanState(const std::string& rootURL) const = 0;
  virtual std::optional<PrimaryVisualizationCompleteness> viewerCompleteness(const std::string& rootURL) const = 0;
  virtual SoftwareUpdateSnapshot softwareUpdateSnapshot() const = 0;
};

// The menu's own settings, read when it is built.
struct StatusMenuSettings {
  bool readOnlyMode = false;  // the stored "quorrel.safety.safeModeEnabled" itself
  RefreshRateMenuSettings refreshRate;
  FeatureGuideMenuPresentation featureGuide{true, "Feature Guide\u2026"};

  // As the preference store holds them, beside the Feature Guide entry of the moment.
  static StatusMenuSettings read(const UserDefaults& defaults, FeatureGuideMenuPresentation featureGuide);
};

// The whole status menu, from scratch: the scan commands, each scan source with its own submenu
// (or, in the store build, the granted roots), the open viewers, then the fixed commands down to
// "Quit Quorrel". Reads nothing but its two arguments.
MenuModel buildStatusMenu(const StatusMenuSource& source, const StatusMenuSettings& settings);

// The stand-in volume of a granted root without a runtime: not local, so it offers no Watch.
VolumeInfo placeholderVolumeInfo(const AuthorizedRoot& root);

// The running scans among the handles, for the tray's tool tip.
std::vector<MenuBarScanActivity> scanActivities(const std::map<std::string, VolumeActorHandle>& handles);

// "Forget this scan?"'s informative text.
std::string forgetScanMessage(const std::string& path, bool isWatching);

}  // namespace quorrel
