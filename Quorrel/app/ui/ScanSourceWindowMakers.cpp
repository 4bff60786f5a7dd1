/*
 * Makes the volume rail and the windows for scan sources that have no scan, giving both kinds of
 * window the same set of services. The rail goes in as a callback, so the coordinator is looked up
 * when a rail is wanted rather than when the window is made. The window makers set the start
 * callback after building the controller and before handing it out.
 */
#include "Quorrel/app/ui/ScanSourceWindowMakers.h"

#include "Quorrel/app/ui/ForgottenScanWindowController.h"
#include "Quorrel/app/ui/ScanPlaceholderWindowController.h"
#include "Quorrel/app/ui/VolumeRailView.h"
#include "Quorrel/coordinator/CoordinatorVolumeRailHost.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"

namespace quorrel {
namespace {

ScanPlaceholderWindowController::Services placeholderServices(const ScanSourceWindowMakers& makers) {
  // The rail callback holds its own copy of the makers and can outlive the struct it came from.
  // The queue and the notification center are copied as references, so they must outlive the
  // window.
  return {.mainQueue = makers.mainQueue,
          .settings = makers.settings,
          .frames = makers.remembersFrames ? std::optional(ViewerWindowFrameStore::forPreferenceSession()) : std::nullopt,
          .makeRail = [makers](const std::string& rootPath, QWidget* parent) { return makers.makeRail(rootPath, parent); },
          .makeMenuBar = makers.makeMenuBar,
          .underTestHarness = makers.underTestHarness};
}

}  // namespace

QWidget* ScanSourceWindowMakers::makeRail(const std::string& rootPath, QWidget* parent) const {
  const std::shared_ptr<AppCoordinator> app = coordinator ? coordinator() : nullptr;
  // Without a coordinator function, or before it yields one, there is no rail, and callers must
  // accept null.
  if (!app) {
    return nullptr;
  }
  return new VolumeRailView({.host = std::make_shared<CoordinatorVolumeRailHost>(app),
                             .settings = settings,
                             .notifications = notifications,
                             .mainQueue = mainQueue},
                            rootPath, parent);
}

ViewerSlotFactories::Factory ScanSourceWindowMakers::volumeRailSlot() const {
  // The model's root path is dereferenced unchecked, so it must be set before the slot is filled.
  return [makers = *this](ViewerViewModel& model, QWidget* parent) { return makers.makeRail(*model.rootPath, parent); };
}

std::shared_ptr<ViewerWindowHosting> ScanSourceWindowMakers::makePlaceholder(const VolumeInfo& volume,
                                                                             std::function<void()> startScan) const {
  auto controller = std::make_shared<ScanPlaceholderWindowController>(
      placeholderServices(*this), volume, ScanPlaceholderWindowController::Kind::unscanned,
      ScanPlaceholderWindowController::LastScannedLookup{ViewerFilesystemReader::make(), BaselineStore::standard()});
  controller->onStartScan = std::move(startScan);
  return controller;
}

std::shared_ptr<ViewerWindowHosting> ScanSourceWindowMakers::makeForgotten(const VolumeInfo& volume,
                                                                           std::function<void()> startScan) const {
  auto controller = makeForgottenScanWindowController(placeholderServices(*this), volume);
  controller->onStartScan = std::move(startScan);
  return controller;
}

}  // namespace quorrel
