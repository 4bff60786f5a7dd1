/*
 * Keeps one viewer window per root path. open shows the window already there or builds, stores and
 * shows a new one; closing posts a task to the main queue that erases the entry and with it the
 * controller.
 */
#include "Quorrel/viewer/ui/ViewerWindows.h"

namespace quorrel {

ViewerWindows::~ViewerWindows() { *alive_ = false; }

void ViewerWindows::open(const std::string& rootPath, std::shared_ptr<CoordinatedVolumeActor> actor,
                         bool isSnapshotTier, std::optional<ScanRootKind> rootKind,
                         std::function<void(ViewerWindowController&)> created, std::function<void()> closed) {
  // For a root that already has a window, the given actor and both callbacks go unused.
  if (ViewerWindowController* existing = find(rootPath)) {
    existing->showWindow();
    return;
  }
  // Tested after the lookup, so a null actor can still bring an existing window forward but does
  // not create one.
  if (!actor) {
    return;
  }
  auto controller = std::make_unique<ViewerWindowController>(
      services_, ViewerWindowController::Arguments{.rootPath = rootPath,
                                                   .volumeActor = std::move(actor),
                                                   .ownsActor = false,
                                                   .isSnapshotTier = isSnapshotTier,
                                                   .startsActorOnShow = true,
                                                   .operationAccessContext = nullptr,
                                                   .storageCapacityRootPath = std::nullopt,
                                                   .storageScanRootKind = rootKind});
  // Taken before ownership moves into the map, whose entry keeps the pointer valid for the calls
  // below.
  ViewerWindowController* shown = controller.get();
  // Let go on the next turn: the close arrives inside the window's own event handling.
  shown->onWindowWillClose = [this, alive = std::weak_ptr(alive_), shown, &queue = services_.mainQueue,
                              closed = std::move(closed)] {
    if (closed) {
      closed();
    }
    queue.post([this, alive, shown] {
      // The task may run after this object is gone; alive_ then has expired and windows_ must not
      // be touched.
      if (!alive.expired()) {
        std::erase_if(windows_, [shown](const auto& entry) { return entry.second.get() == shown; });
      }
    });
  };
  windows_.insert_or_assign(rootPath, std::move(controller));
  shown->showWindow();
  if (created) {
    created(*shown);
  }
}

ViewerWindowController* ViewerWindows::find(const std::string& rootPath) const {
  const auto found = windows_.find(rootPath);
  return found == windows_.end() ? nullptr : found->second.get();
}

}  // namespace quorrel
