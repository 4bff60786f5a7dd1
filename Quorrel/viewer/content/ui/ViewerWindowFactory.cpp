/*
 * Builds a viewer window's controller from a request and wraps it with its model for the
 * coordinator, and reports which window is active so that it can be matched against a controller's
 * windowIdentity().
 */
#include "Quorrel/viewer/content/ui/ViewerWindowFactory.h"

#include <QApplication>

#include "Quorrel/viewer/content/ViewerCoordinatedViewer.h"

namespace quorrel {

std::shared_ptr<CoordinatedViewer> makeViewerWindow(const ViewerWindowController::Services& services,
                                                    ViewerWindowRequest request) {
  // The path and actor are copied here because the return below still needs them; the access
  // context and capacity path are moved, this being their last use. With ownsActor false, closing
  // the window does not wait for an actor shutdown before reporting.
  const std::shared_ptr<ViewerWindowController> controller(
      new ViewerWindowController(services,
                                 ViewerWindowController::Arguments{
                                     .rootPath = request.rootPath,
                                     .volumeActor = request.actor,
                                     .ownsActor = false,
                                     .isSnapshotTier = request.isSnapshotTier,
                                     .startsActorOnShow = true,
                                     .operationAccessContext = std::move(request.accessContext),
                                     .storageCapacityRootPath = std::move(request.storageCapacityRootPath),
                                     .storageScanRootKind = request.rootKind,
                                 }),
      [](ViewerWindowController* gone) { gone->deleteLater(); });
  return std::make_shared<ViewerCoordinatedViewer>(std::move(request.actor), controller->model(),
                                                   std::move(request.rootPath), controller);
}

// Null while none of this application's windows is active.
HostedWindowIdentity applicationKeyWindow() { return QApplication::activeWindow(); }

}  // namespace quorrel
