#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "Quorrel/access/VolumeInfo.h"
#include "Quorrel/coordinator/AppCoordinator.h"
#include "Quorrel/coordinator/ViewerWindowHosting.h"
#include "Quorrel/viewer/content/ui/ViewerSlotFactories.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Executor.h"
#include "platform/notifications/NotificationCenter.h"

namespace quorrel {

// Makes the volume rail and the windows of scan sources without a scan (never scanned, or
// forgotten) over the app's coordinator, which exists only once the app has started it.
struct ScanSourceWindowMakers {
  Executor& mainQueue;
  std::shared_ptr<UserDefaults> settings;
  NotificationCenter& notifications;
  std::function<std::shared_ptr<AppCoordinator>()> coordinator;  // none before it started
  bool remembersFrames = true;
  // The app's main menu for a window; none: the windows have no menu bar.
  std::function<QWidget*(QWidget& window)> makeMenuBar = {};
  bool underTestHarness = false;

  QWidget* makeRail(const std::string& rootPath, QWidget* parent) const;
  // The viewer window's rail slot.
  ViewerSlotFactories::Factory volumeRailSlot() const;
  std::shared_ptr<ViewerWindowHosting> makePlaceholder(const VolumeInfo& volume, std::function<void()> startScan) const;
  std::shared_ptr<ViewerWindowHosting> makeForgotten(const VolumeInfo& volume, std::function<void()> startScan) const;
};

}  // namespace quorrel
