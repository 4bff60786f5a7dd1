#include "tools/quorrel-ui-shot/StorageWindowShot.h"

#include <QApplication>

#include "Quorrel/storage/ui/StorageDashboardWindow.h"
#include "platform/dispatch/MainQueue.h"

namespace quorrel {

std::expected<QImage, std::string> renderStorageWindowShot(const ShotRequest& request) {
  const std::string state = request.state.empty() ? "whole-volume" : request.state;
  if (state != "whole-volume" && state != "loading" && state != "unavailable") {
    return std::unexpected("the storage window's --state is whole-volume, loading or unavailable, not " + state);
  }
  constexpr std::int64_t gigabyte = 1'000'000'000;
  MainQueue queue;
  auto reader = std::make_shared<StorageDashboardFilesystemReader>(
      std::make_shared<ScanIOBroker>(ScanIOPolicy::protectedTimeout(10), Clock::system()),
      [](const StorageCapacityRequest&, const ScanIOControl&) {
        return StorageCapacityObservation{500 * gigabyte, 120 * gigabyte, 118 * gigabyte, std::nullopt,
                                          StorageAccountingScanScope::wholeVolume};
      },
      [](const std::string&, const ScanIOControl&) { return LocalSnapshotInventory{}; });
  auto model = StorageDashboardViewModel::make(
      {queue, std::make_shared<MainQueue>(), reader, {}}, {"/", "", ScanRootKind::volume},
      {[] { return std::optional(StorageDashboardViewerLink::Facts{340 * gigabyte, {}}); }, {}});
  StorageDashboardWindow window(model, UserDefaults::open("quorrel-ui-shot", {}), {});
  if (const auto size = request.configuration.viewerWindowSize) {
    window.resize(static_cast<int>(size->width), static_cast<int>(size->height));
  }
  if (state == "unavailable") {
    window.show();
  } else {
    window.present(std::nullopt);
    if (state == "whole-volume" && !queue.drainUntil([&] { return !*model->isLoading; }, std::chrono::seconds(20))) {
      return std::unexpected("the staged capacity read did not finish");
    }
  }
  QApplication::processEvents();
  const QImage picture = window.grab().toImage();
  queue.drainUntil([&] { return !*model->isLoading; }, std::chrono::seconds(20));
  return picture;
}

}  // namespace quorrel
