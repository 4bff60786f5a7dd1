/*
 * Builds the storage dashboard for a viewer: the factory reads the build's distribution, puts a
 * purge service, a filesystem reader and a worker queue into a view model, and gives that to a
 * window. The window reaches back to the viewer through a link of two callbacks, which hold the
 * model weakly. The root and capacity paths are read once, when the window is made, while scanned
 * bytes and coverage are read again at each call of the link.
 */
#include "Quorrel/viewer/content/ui/ViewerStorageDashboardWindow.h"

#include "Quorrel/coordinator/DistributionMode.h"
#include "Quorrel/diagnostics/OperatingSystemCompatibilityReport.h"
#include "Quorrel/storage/LocalSnapshotPurgeService.h"
#include "Quorrel/storage/OtherUserHomesEvidenceCardContent.h"
#include "Quorrel/storage/StorageDashboardFilesystemReader.h"
#include "Quorrel/storage/ui/StorageDashboardWindow.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "platform/dispatch/SerialQueue.h"

namespace quorrel {
namespace {

class StorageDashboardAuxiliaryWindow final : public ViewerAuxiliaryWindow {
 public:
  explicit StorageDashboardAuxiliaryWindow(std::unique_ptr<StorageDashboardWindow> window)
      : window_(std::move(window)) {}

  void present(const std::optional<std::string>& bandID) override { window_->present(bandID); }
  void close() override { window_->close(); }

 private:
  std::unique_ptr<StorageDashboardWindow> window_;
};

// Both callbacks may run after the viewer has gone: facts then gives nullopt and rescan does
// nothing.
StorageDashboardViewerLink storageViewerLink(ViewerViewModel& model) {
  const std::weak_ptr<ViewerViewModel> weak = model.weak_from_this();
  return {.facts = [weak]() -> std::optional<StorageDashboardViewerLink::Facts> {
            const auto alive = weak.lock();
            if (!alive) {
              return std::nullopt;
            }
            // A live viewer whose scan has no root yet reports 0 bytes; nullopt is kept for a
            // viewer that has gone, so the two cases can be told apart.
            return StorageDashboardViewerLink::Facts{
                .scannedAllocatedBytes = alive->snapshotRoot->has_value() ? (*alive->snapshotRoot)->size() : 0,
                .coverage = *alive->scanCoverage};
          },
          .rescan = [weak] {
            if (const auto alive = weak.lock()) {
              alive->rescans().rescan();
            }
          }};
}

}  // namespace

// The main queue is captured by reference and must outlive the returned factory. The settings and
// callbacks are moved into the closure once, then copied for each window, since the same factory
// can be called again.
ViewerAuxiliaryWindows::Factory storageDashboardWindowFactory(
    Executor& mainQueue, std::shared_ptr<UserDefaults> settings,
    std::function<void(const UnreadableItemsSnapshot&)> showUnreadableItems,
    std::function<void(std::string_view anchor)> openHelp, std::function<void()> openExclusionSettings) {
  return [&mainQueue, settings = std::move(settings), showUnreadableItems = std::move(showUnreadableItems),
          openHelp = std::move(openHelp), openExclusionSettings = std::move(openExclusionSettings)](ViewerViewModel& model) {
    const DistributionMode distribution = distributionModeOf(BundleInfo::main());
    // This one flag goes to the purge service, the snapshot reader and the window's environment,
    // so that all three agree on whether purging is on offer.
    const bool purgeAvailable = DistributionCapabilities::of(distribution).includesLocalRestorePointPurge;
    // Shared because both purge callbacks below hold it; they keep it alive after the factory has
    // returned.
    const auto purge = std::make_shared<LocalSnapshotPurgeService>(LocalSnapshotPurgeService::standard(purgeAvailable));
    auto viewModel = StorageDashboardViewModel::make(
        {.mainQueue = mainQueue,
         .purgeWorker = std::make_shared<SerialQueue>("storage-dashboard-purge"),
         .reader = StorageDashboardFilesystemReader::make(
             [distribution, purgeAvailable](const std::string& rootPath, const ScanIOControl&) {
               return StorageDashboardFilesystemReader::readDashboardLocalSnapshots(
                   rootPath, distribution == DistributionMode::appStore, purgeAvailable);
             }),
         .purge = {.purgeAll = [purge](const std::string& rootPath,
                                       const LocalSnapshotInventory& confirmed) { return purge->purgeAll(rootPath, confirmed); },
                   .deleteSnapshot =
                       [purge](const Uuid& id, const std::string& rootPath, const LocalSnapshotInventory& confirmed) {
                         return purge->deleteSnapshot(id, rootPath, confirmed);
                       }}},
        {.rootPath = *model.rootPath,
         .capacityRootPath = model.capacity().capacityRootPath(),
         .rootKind = model.capacity().rootKind()},
        storageViewerLink(model));
    // The evidence's own rescan stays empty here: the viewer's rescan reaches the dashboard
    // through the link passed to the view model above.
    auto window = std::make_unique<StorageDashboardWindow>(
        std::move(viewModel), settings,
        StorageDashboardEnvironment{
            .evidence = {.showUnreadableItems = showUnreadableItems,
                         .openExclusionSettings = openExclusionSettings,
                         .rescan = {}},
            .purgeCapabilityAvailable = purgeAvailable,
            .operatingSystemTested =
                [] { return OperatingSystemCompatibilityReport::load(BundleInfo::main()).isCurrentSystemTested(); },
            .openHelp = openHelp,
            .currentUserHome = ownHomeForStorageEvidence()});
    return std::make_unique<StorageDashboardAuxiliaryWindow>(std::move(window));
  };
}

}  // namespace quorrel
