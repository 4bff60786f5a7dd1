/*
 * Builds a real settings window over a store and services prepared for the picture, then grabs it
 * or one of its sheets. The order matters: volumes and stored values are set first, the services
 * are adjusted for the state, and then the window is made, since its tabs read what they find.
 * Once the window has settled, the remaining states are reached by scrolling, opening an advanced
 * page or asking for a sheet. An unknown section, or an advanced state asked of another section,
 * ends in an error text.
 */
#include "tools/quorrel-ui-shot/SettingsShot.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>

#include <vector>

#include "Quorrel/coordinator/SoftwareUpdateSurface.h"
#include "Quorrel/appicon/render/DockIconRenderer.h"
#include "Quorrel/settings/ui/AdvancedTabView.h"
#include "Quorrel/settings/ui/SettingsWindow.h"
#include "tools/quorrel-ui-shot/SafetyShotProtection.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/MainQueue.h"
#include "tools/quorrel-ui-shot/ScanLocationShots.h"
#include "tools/quorrel-ui-shot/VisualizationSettingsShot.h"
#include "tools/quorrel-ui-shot/ScanSettingsShotStates.h"

namespace quorrel {
namespace {

// The Advanced tab's pages by the names a shot asks for them.
std::string advancedPageOfShotState(const std::string& state) {
  // The renderer turns these strings into an `AdvancedSettingsDestination` with `fromRawValue`, so
  // they must match its raw values exactly.
  if (state == "privacy") return "Privacy & Diagnostics";
  if (state == "scan-diagnostics") return "Scan Diagnostics";
  if (state == "developer-diagnostics") return "Developer Diagnostics";
  return {};
}

// One fixed and one removable volume, so the Volumes tab shows both sorts when no fixture is
// given.
std::vector<VolumeInfo> sampleSettingsVolumes() {
  return {VolumeInfo::make("/", ScanRootKind::volume, std::nullopt, "System", true, false, false, true, "ext4",
                           std::nullopt),
          VolumeInfo::make("/media/ana/Photos Archive", ScanRootKind::volume, std::nullopt, "Photos Archive", true,
                           false, true, true, "exfat", std::nullopt)};
}

}  // namespace

std::expected<QImage, std::string> renderSettingsShot(const ShotRequest& request) {
  const auto section =
      request.section.empty() ? SettingsSection::general : fromRawValue<SettingsSection>(request.section);
  if (!section) {
    return std::unexpected("no settings section is named " + request.section);
  }
  auto volumes = shotVolumes(request.volumesFile, false);
  if (!volumes) {
    return std::unexpected(volumes.error());
  }
  // Without a fixture the machine's own list is replaced, so the Volumes tab looks alike wherever
  // the picture is taken.
  if (!request.volumesFile) {
    *volumes = sampleSettingsVolumes();
  }
  MainQueue queue;
  DockIconRenderer dockIcons;
  const auto defaults = UserDefaults::open("quorrel-ui-shot", {});
  // Seeded before the window exists, so the tab starts out with these values.
  if (*section == SettingsSection::visualization) {
    if (auto seeded = seedVisualizationSettingsShot(request.state, *defaults); !seeded) {
      return std::unexpected(seeded.error());
    }
  }
  UpdateInstallSafetyGate updateGate;
  const auto updates = SoftwareUpdateSurface::make(distributionModeOf(BundleInfo::main()), BundleInfo::main(),
                                                   defaults, updateGate, false);
  // Several callbacks hold references to locals of this function, and the window, declared later,
  // is destroyed before them. Clearing saved data answers at once with a default result and
  // deletes nothing, and quitting does nothing, so the pictured controls have no effect outside
  // the picture.
  SettingsTabServices services{.defaults = defaults,
                               .volumes = {.volumes = [&] { return *volumes; }},
                               .mainQueue = &queue,
                               .dockIcons = &dockIcons,
                               .crashProtection = [&request] { return makeSafetyShotProtection(request.state); },
                               .softwareUpdates = updates,
                               .clearSavedData = [](AdvancedTabServices::ClearAnswer answer) { answer({}); },
                               .quit = [] {}};
  // Must come before the window: its factory returns a copy of `services`, so a change made after
  // a copy was taken would not reach that copy.
  const auto atPageEnd = prepareScanSettingsShot(*section, request.state, *defaults, services);
  if (!atPageEnd) {
    return std::unexpected(atPageEnd.error());
  }
  SettingsWindow window([&] { return services; }, *section);
  if (const auto size = request.configuration.viewerWindowSize) {
    window.resize(static_cast<int>(size->width), static_cast<int>(size->height));
  }
  window.show();
  // Tabs ask the file system off the main queue: give their answers a moment to arrive.
  const auto settle = [&](int rounds) {
    // The sleep lets other threads finish and post their answers, which the next round delivers.
    // Forty rounds take at least 40 x 5 = 200 ms, ten take 50 ms.
    for (int round = 0; round < rounds; ++round) {
      queue.drain();
      QApplication::processEvents();
      QThread::msleep(5);
    }
  };
  settle(40);
  // The scroll bar's maximum depends on the laid-out content, so this waits until the window has
  // settled.
  if (*atPageEnd) {
    auto* content = window.findChild<QScrollArea*>(QStringLiteral("settings-content-scroll-view"));
    content->verticalScrollBar()->setValue(content->verticalScrollBar()->maximum());
    QApplication::processEvents();
  }
  if (const auto page = fromRawValue<AdvancedSettingsDestination>(advancedPageOfShotState(request.state))) {
    // The cast tells whether the Advanced tab is showing. "privacy" asked of the General section
    // gets this far, finds another kind of tab and is reported as an error.
    auto* advanced = dynamic_cast<AdvancedTabView*>(window.tab());
    if (advanced == nullptr) {
      return std::unexpected("the " + request.state + " state is one of the advanced section");
    }
    advanced->model().open(*page);
    settle(10);
  }
  if (request.state == "clear-sheet" || request.state == "restore-sheet") {
    auto* advanced = dynamic_cast<AdvancedTabView*>(window.tab());
    if (advanced == nullptr) {
      return std::unexpected("the " + request.state + " state is one of the advanced section");
    }
    if (request.state == "clear-sheet") {
      advanced->model().requestClearSavedData();
    } else {
      advanced->model().requestRestoreDefaults();
    }
    settle(3);
    // The sheet is returned alone, without the window behind it.
    return advanced->sheet()->grab().toImage();
  }
  return window.grab().toImage();
}

}  // namespace quorrel
