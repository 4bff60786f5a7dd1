#pragma once

#include <memory>

#include "Quorrel/coordinator/AppCoordinatorServices.h"
#include "Quorrel/viewer/content/ui/ViewerWindowController.h"

namespace quorrel {

// A hidden viewer window for the coordinator to place and show, following the request's actor,
// which the coordinator keeps. The controller goes on a later turn of the event loop than the
// coordinator lets go of it, as that happens inside the window's own close event.
std::shared_ptr<CoordinatedViewer> makeViewerWindow(const ViewerWindowController::Services& services,
                                                    ViewerWindowRequest request);

// The application's key window, as the coordinator compares windows.
HostedWindowIdentity applicationKeyWindow();

}  // namespace quorrel
