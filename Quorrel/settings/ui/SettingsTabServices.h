#pragma once

#include <expected>
#include <functional>
#include <memory>

#include "Quorrel/coordinator/DistributionMode.h"
#include "Quorrel/settings/AdvancedTabModel.h"
#include "Quorrel/settings/GeneralTabModel.h"
#include "Quorrel/settings/GrowthSettingsModel.h"
#include "Quorrel/settings/ResourceUsageSettingsModel.h"
#include "Quorrel/settings/VolumesTabModel.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Executor.h"
#include "platform/fs/FileError.h"

namespace quorrel {

class AnalyticsController;
class DockIconRenderer;
class SafetyCrashProtection;
class SoftwareUpdateSurface;

// What the settings window's tabs are made with: the session's settings store and the parts of
// the app they act on. Every member outlives the window.
struct SettingsTabServices {
  std::shared_ptr<UserDefaults> defaults = {};
  DistributionMode distributionMode = DistributionMode::development;
  ViewerWindowModeActions viewerWindowMode = {};
  VolumeListSource volumes = {};
  std::function<void()> showFeedbackComposer = {};
  Executor* mainQueue = nullptr;  // where the volume icon chooser hears of changes
  DockIconRenderer* dockIcons = nullptr;
  bool isRecoverySession = false;
  GrowthHistoryStorage growthHistory = {};
  RetainedScanSource retainedScans = {};
  std::function<std::shared_ptr<SafetyCrashProtection>()> crashProtection = {};  // none: protection is off
  std::shared_ptr<SoftwareUpdateSurface> softwareUpdates = {};
  std::shared_ptr<AnalyticsController> analytics = {};
  std::function<void()> showAnalyticsInspector = {};
  std::function<void(AdvancedTabServices::ClearAnswer)> clearSavedData = {};
  std::function<void()> quit = {};  // the app's ordered termination
};

}  // namespace quorrel
