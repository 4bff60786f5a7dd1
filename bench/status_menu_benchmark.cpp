// What the tray's status menu costs on the main queue with 64 volumes, offscreen:
//   status_menu_benchmark
// Building the whole menu model from the coordinator's state (`build_menu_ms`, median of 400
// builds; goal at most 2 ms), and opening the real menu to its rebuilt, laid-out and painted items
// (`open_rebuild_ms`, median of 60 opens; goal at most 8 ms). A third of the volumes scan, a third
// are watched in an open viewer. Prints one JSON line.

#include <QApplication>
#include <QMenu>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Quorrel/tray/StatusMenuController.h"
#include "Quorrel/tray/ui/StatusItemController.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/MainQueue.h"

namespace quorrel {
namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr int kVolumes = 64;

// The duration is a double, so a span below a millisecond keeps its fraction: 1,500,000 ns comes
// back as 1.5, not 1.
double elapsedMilliseconds(SteadyClock::time_point start) {
  return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

// Takes its own copy because nth_element reorders the values. With an even count it returns the
// upper of the two middle values: for 400 builds that is index 200, the 201st smallest. The vector
// must not be empty, since the element at the middle index is read without a check.
double median(std::vector<double> values) {
  std::ranges::nth_element(values, values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2));
  return values[values.size() / 2];
}

// The coordinator's state with 64 mounted volumes: every third scanning, every third watched.
struct BenchStatusMenuSource final : StatusMenuSource {
  std::vector<VolumeInfo> volumes;
  std::map<std::string, VolumeActorHandle> handleMap;
  std::vector<OpenViewerDescriptor> viewers;

  BenchStatusMenuSource() {
    // The remainder of index by 3 decides each volume's state: 0 scans, 1 is watched and has a
    // viewer, 2 gets no handle. For 0 to 63 that makes 22 scanning, 21 watched and 21 idle
    // volumes, so 43 handles and 21 viewers.
    for (int index = 0; index < kVolumes; ++index) {
      const std::string root = "/media/volume-" + std::to_string(index);
      volumes.push_back(VolumeInfo::make(root, ScanRootKind::volume, std::nullopt, "Volume " + std::to_string(index),
                                         true, false, false, true, "ext4", std::nullopt));
      // An idle volume stays in the volume list but not in the handle map, so lookups by its root
      // find nothing.
      if (index % 3 == 2) {
        continue;
      }
      VolumeActorHandle handle;
      handle.id = root;
      // back() is the volume pushed in this same pass, so the handle describes the root it is
      // stored under.
      handle.info = volumes.back();
      handle.tier = VolumeTier::liveLocal;
      handle.status = index % 3 == 0 ? VolumeActorHandleStatus::scanning : VolumeActorHandleStatus::watching;
      ScanProgress progress;
      // Gives the volumes differing counts, from 0 for volume 0 to 63,000 for volume 63; watched
      // volumes carry progress too.
      progress.filesSeen = 1000 * index;
      handle.progress = progress;
      handleMap.emplace(root, handle);
      if (index % 3 == 1) {
        viewers.push_back({root, root});
      }
    }
  }

  DistributionMode distributionMode() const override { return DistributionMode::direct; }
  std::optional<std::string> authorizationErrorMessage() const override { return std::nullopt; }
  std::vector<AuthorizedRoot> authorizedRoots() const override { return {}; }
  std::vector<AuthorizedRootAuthorizationStatus> authorizationStatuses() const override { return {}; }
  std::vector<VolumeInfo> availableVolumes() const override { return volumes; }
  std::vector<VolumeInfo> scanSourceVolumes() const override { return volumes; }
  // Hands out a reference to the member, so the source must outlive whoever holds it. Nothing here
  // changes the map after construction.
  const std::map<std::string, VolumeActorHandle>& handles() const override { return handleMap; }
  std::vector<OpenViewerDescriptor> openViewers() const override { return viewers; }
  bool canForgetScan(const std::string& rootURL) const override { return handleMap.contains(rootURL); }
  // Answers from the same map as handles(), so the two agree. Volume 3 gives scanning with the
  // initial activity, volume 4 gives watching with no activity, and volume 5, which has no handle,
  // gives nullopt.
  std::optional<MenuBarTargetScanState> menuBarTargetScanState(const std::string& rootURL) const override {
    const auto handle = handleMap.find(rootURL);
    if (handle == handleMap.end()) return std::nullopt;
    return MenuBarTargetScanState{handle->second.status, handle->second.progress,
                                  handle->second.status == VolumeActorHandleStatus::scanning
                                      ? std::optional(VolumeScanActivity::initial)
                                      : std::nullopt};
  }
  std::optional<PrimaryVisualizationCompleteness> viewerCompleteness(const std::string&) const override {
    return std::nullopt;
  }
  SoftwareUpdateSnapshot softwareUpdateSnapshot() const override {
    return {SoftwareUpdateVisibility::omitted, std::nullopt};
  }
};

// Commands that do nothing: opening the menu runs none but the handle refresh.
struct IdleStatusMenuCommands final : StatusMenuCommands {
  void openViewer(const VolumeInfo&) override {}
  void focusViewer(const std::string&) override {}
  void startWatching(const VolumeInfo&) override {}
  void stopWatching(const VolumeInfo&) override {}
  void abortScan(const std::string&, Task) override {}
  void forgetScan(const std::string&) override {}
  void authorizeNewRoot(Task) override {}
  void openAuthorizedRoot(const AuthorizedRoot&, bool) override {}
  void reauthorizeRoot(const AuthorizedRoot::ID&, Task) override {}
  void forgetAuthorization(const AuthorizedRoot::ID&) override {}
  // The Task is dropped without being run, so a menu opening gets no follow-up from this command.
  void refreshHandleStatuses(Task) override {}
  void showMemoryTimelineWindow() override {}
  void checkForUpdates() override {}
  // The callback is never called, so a confirmation asked for here stays unanswered.
  void confirmWholeVolumeWatch(std::function<void(bool)>) override {}
  void confirmForgetScan(const std::string&, std::function<void(bool)>) override {}
  void openSettings(std::optional<SettingsSection>) override {}
  void showFeedbackComposer() override {}
  void savePerformanceReport() override {}
  void quit() override {}
};

int run() {
  // Must precede the QApplication, which picks its platform plugin while it is constructed. The
  // final 1 replaces a value already in the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // QApplication takes argc by reference and keeps using argv, so both must outlive it; static
  // storage ensures that.
  static int argc = 1;
  static char name[] = "status_menu_benchmark";
  static char* argv[] = {name, nullptr};
  QApplication application(argc, argv);

  BenchStatusMenuSource source;
  std::vector<double> builds;
  std::size_t items = 0;
  for (int round = 0; round < 400; ++round) {
    const SteadyClock::time_point start = SteadyClock::now();
    const MenuModel menu = buildStatusMenu(source, StatusMenuSettings{});
    // The time is taken before the menu goes out of scope, so destroying the model is not counted.
    builds.push_back(elapsedMilliseconds(start));
    items = menu.items.size();
  }

  MainQueue queue;
  NotificationCenter center;
  IdleStatusMenuCommands commands;
  const auto defaults = UserDefaults::open("status-menu-benchmark", {});
  // The controller needs the item as its port, and the item's callbacks need the controller. The
  // empty pointer is therefore declared first and captured by reference, then filled once the item
  // exists. The menu must not open before that, as the callbacks dereference the pointer.
  std::shared_ptr<StatusMenuController> controller;
  StatusItemController item({.willOpen = [&] { controller->menuWillOpen(); },
                             .didClose = [&] { controller->menuDidClose(); },
                             .chosen = nullptr});
  controller = StatusMenuController::make(
      {.source = source,
       .commands = commands,
       .port = item,
       .defaults = *defaults,
       .center = center,
       .mainQueue = queue,
       .featureGuidePresentation = nullptr,
       .updateSnapshot = nullptr});
  std::vector<double> opens;
  // One round more than is measured: dropping round 0 leaves 60 samples.
  for (int round = 0; round < 61; ++round) {
    const SteadyClock::time_point start = SteadyClock::now();
    // Unlike exec(), popup() returns at once, so the loop itself has to process the events that
    // paint the menu.
    item.menu().popup(QPoint(0, 0));  // announces the opening: the items are rebuilt before it shows
    QCoreApplication::processEvents();
    if (round > 0) {  // the first open also loads the style and fonts
      opens.push_back(elapsedMilliseconds(start));
    }
    // Closing comes after the sample is taken, and lets the next popup() count as a fresh opening.
    item.menu().hide();
    // Work queued during this round is handled here, outside the timed span of the next one.
    queue.drain();
  }

  // The goals are printed beside the figures and not compared with them, so a slow run also
  // returns 0. Both sample vectors are non-empty here, as median and max_element require.
  const nlohmann::json summary{{"benchmark", "status_menu_benchmark"},
                               {"volumes", kVolumes},
                               {"top_level_items", items},
                               {"build_menu_ms", median(builds)},
                               {"build_menu_max_ms", *std::ranges::max_element(builds)},
                               {"build_menu_goal_ms", 2},
                               {"open_rebuild_ms", median(opens)},
                               {"open_rebuild_max_ms", *std::ranges::max_element(opens)},
                               {"open_rebuild_goal_ms", 8}};
  std::cout << summary.dump() << '\n';
  return 0;
}

}  // namespace
}  // namespace quorrel

int main() { return quorrel::run(); }
