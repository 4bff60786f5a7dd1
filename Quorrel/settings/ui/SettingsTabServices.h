#pragma once

#include <functional>
#include <memory>

#include "Quorrel/coordinator/DistributionMode.h"
#include "Quorrel/settings/GeneralTabModel.h"
#include "Quorrel/settings/GrowthSettingsModel.h"
#include "Quorrel/settings/ResourceUsageSettingsModel.h"
#include "Quorrel/settings/VolumesTabModel.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Executor.h"

namespace quorrel {

class DockIconRenderer;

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
};

}  // namespace quorrel
