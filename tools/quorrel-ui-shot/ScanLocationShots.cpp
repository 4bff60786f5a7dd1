/*
 * Renders the picker, the source windows and the icon palette as still pictures, with no
 * coordinator behind them. Volumes come from a JSON fixture or from this machine, reach the real
 * views through a fixed source or rail host, and the widget is grabbed once a few rounds of
 * pending work have run. The unscanned and forgotten windows share one path and differ in the kind
 * handed to their controller. A missing folder or an unreadable fixture comes back as error text
 * before a window is made. Each render function owns its main queue, so work posted there runs
 * when that function drains it.
 */
#include "tools/quorrel-ui-shot/ScanLocationShots.h"

#include <QApplication>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <memory>

#include "Quorrel/access/MountedVolumes.h"
#include "Quorrel/access/ScanLocationPickerViewModel.h"
#include "Quorrel/access/StaticVolumeSource.h"
#include "Quorrel/access/VolumeRailHost.h"
#include "Quorrel/app/ui/ScanLocationPickerWindowController.h"
#include "Quorrel/app/ui/ScanPlaceholderWindowController.h"
#include "Quorrel/app/ui/VolumeIconPaletteView.h"
#include "Quorrel/app/ui/VolumeRailView.h"
#include "platform/dispatch/MainQueue.h"
#include "tools/quorrel-ui-shot/MainMenuShot.h"

namespace quorrel {

// `includeHidden` filters the machine's own list alone: fixture entries are returned as written,
// even those with "browsable" false. An empty JSON array is a valid fixture and gives an empty
// list, not an error.
std::expected<std::vector<VolumeInfo>, std::string> shotVolumes(const std::optional<std::string>& file,
                                                                bool includeHidden) {
  if (!file) {
    // Answers that the work is still wanted whenever it is asked, so this control does not cut the
    // enumeration short.
    struct Unbounded final : ScanIOControl {
      void sendHeartbeat() const override {}
      bool active() const override { return true; }
    };
    std::vector<VolumeInfo> volumes = MountedVolumes::enumerateVolumes(Unbounded{});
    if (!includeHidden) {
      std::erase_if(volumes, [](const VolumeInfo& volume) { return !volume.isBrowsable; });
    }
    return volumes;
  }
  std::ifstream input(*file);
  // With exceptions turned off, bad JSON gives a discarded value instead of throwing. A file that
  // could not be opened reads as empty input and ends the same way, so the array test below covers
  // both.
  const nlohmann::json list = nlohmann::json::parse(input, nullptr, false);
  if (!list.is_array()) {
    return std::unexpected("the volumes file is not a JSON array: " + *file);
  }
  std::vector<VolumeInfo> volumes;
  for (const nlohmann::json& entry : list) {
    // Keys left out take these defaults: {"path": "/data"} becomes a local, browsable,
    // non-removable ext4 volume with an empty name.
    volumes.push_back(VolumeInfo::make(entry.value("path", "/"), ScanRootKind::volume, std::nullopt,
                                       entry.value("name", ""), entry.value("local", true), false,
                                       entry.value("removable", false), entry.value("browsable", true),
                                       entry.value("type", "ext4"),
                                       std::nullopt));
  }
  return volumes;
}

namespace {

// The last path component is the name: "/srv/data" shows as "data". The root "/" and a path with a
// trailing slash have an empty last component, so they show the whole path instead.
VolumeInfo shotSource(const std::string& root) {
  const std::string name = std::filesystem::path(root).filename().string();
  return VolumeInfo::make(root, ScanRootKind::directory, "/", name.empty() ? root : name, true, false, false, true,
                          "ext4", std::nullopt);
}

// The rail's entries without a coordinator: the fixture's volumes, then the shown source.
class ShotRailHost final : public VolumeRailHost {
 public:
  explicit ShotRailHost(std::vector<VolumeInfo> volumes) : volumes_(std::move(volumes)) {}

  // The rail's states follow from the data. The volume with the current root is active, "/" counts
  // as having a scan or viewer, and a removable volume carries the watch warning, so a fixture
  // chooses what appears by its paths and "removable" values.
  std::vector<VolumeRailEntry> entries(std::string_view currentRootPath, bool autoScan) const override {
    std::vector<VolumeRailEntry> entries;
    for (const VolumeInfo& volume : volumes_) {
      entries.push_back({.volume = volume,
                         .isActive = VolumeRailModel::isSameRoot(volume.rootURL, currentRootPath),
                         .hasScanOrViewer = volume.rootURL == "/",
                         .autoScanUnscannedSelection = autoScan,
                         .watchFatigueWarning = volume.isRemovable ? std::optional<std::string>(
                                                                         "Watch has been re-checking this volume often.")
                                                                   : std::nullopt});
    }
    return entries;
  }
  // The list is fixed once the host is built: actions on a row do nothing, and an observer's
  // callback is dropped because there is no change to report.
  void perform(VolumeRailEntry::Action, const VolumeInfo&) override {}
  ObservationToken observeChanges(std::function<void()>) override { return {}; }

 private:
  std::vector<VolumeInfo> volumes_;
};

std::shared_ptr<UserDefaults> shotSettings() { return UserDefaults::open("quorrel-ui-shot", {}); }

QImage settledGrab(QWidget& window, MainQueue& queue) {
  window.show();
  // Queue work can post Qt events, and their handlers can post to the queue again, so the two are
  // run in turn. Three rounds bound the wait; a longer chain of follow-up work would be missing
  // from the picture.
  for (int round = 0; round < 3; ++round) {
    queue.drain();
    QApplication::processEvents();
  }
  return window.grab().toImage();
}

std::expected<QImage, std::string> renderSourceWindowShot(const ShotRequest& request,
                                                          ScanPlaceholderWindowController::Kind kind) {
  if (!request.configuration.scanRoot) {
    return std::unexpected("name the source's folder");
  }
  auto volumes = shotVolumes(request.volumesFile, false);
  if (!volumes) {
    return std::unexpected(volumes.error());
  }
  const VolumeInfo source = shotSource(*request.configuration.scanRoot);
  // Appended before the host takes its copy of the list, otherwise the rail would lack the row for
  // the window's own source. It comes last, and a fixture that already names this folder leaves it
  // in the list twice.
  volumes->push_back(source);
  MainQueue queue;
  const auto settings = shotSettings();
  const auto host = std::make_shared<ShotRailHost>(*volumes);
  // The rail factory captures the queue, settings and host by reference. They are declared before
  // the controller and so are destroyed after it; keep that order. The rail itself gets `parent`
  // as its Qt parent, which deletes it.
  ScanPlaceholderWindowController controller(
      {.mainQueue = queue,
       .settings = settings,
       .frames = std::nullopt,
       .makeRail =
           [&](const std::string& rootPath, QWidget* parent) -> QWidget* {
             return new VolumeRailView({host, settings, NotificationCenter::defaultCenter(), queue}, rootPath, parent);
           },
       .makeMenuBar = [](QWidget& window) { return makeShotMenuBar(window); }},
      source, kind, std::nullopt);
  controller.showWindow();
  return settledGrab(*controller.window(), queue);
}

}  // namespace

std::expected<QImage, std::string> renderScanPickerShot(const ShotRequest& request) {
  auto volumes = shotVolumes(request.volumesFile, false);
  if (!volumes) {
    return std::unexpected(volumes.error());
  }
  MainQueue queue;
  auto model = ScanLocationPickerViewModel::make(queue, std::make_shared<StaticVolumeSource>(std::move(*volumes)), false);
  // Work the model has posted must run before its locations are read; otherwise the list could
  // still be empty and the "selected" state would select nothing.
  queue.drain();
  // An empty list, or a state other than "selected", leaves the selection as the model set it and
  // is not reported as an error.
  if (request.state == "selected" && !model->locations().empty()) {
    model->setSelection(model->locations().front().url);
  }
  ScanLocationPickerWindowController controller(model);
  return settledGrab(*controller.window(), queue);
}

std::expected<QImage, std::string> renderScanPlaceholderShot(const ShotRequest& request) {
  return renderSourceWindowShot(request, ScanPlaceholderWindowController::Kind::unscanned);
}

std::expected<QImage, std::string> renderForgottenScanShot(const ShotRequest& request) {
  return renderSourceWindowShot(request, ScanPlaceholderWindowController::Kind::forgotten);
}

std::expected<QImage, std::string> renderIconPaletteShot(const ShotRequest& request) {
  if (!request.configuration.scanRoot) {
    return std::unexpected("name the source's folder");
  }
  MainQueue queue;
  VolumeIconPaletteView palette(shotSource(*request.configuration.scanRoot),
                                {shotSettings(), NotificationCenter::defaultCenter(), queue});
  // The palette is shown as a window of its own, with no controller to size it, so it takes the
  // size its contents ask for.
  palette.adjustSize();
  return settledGrab(palette, queue);
}

}  // namespace quorrel
