#pragma once

#include <functional>
#include <memory>

#include "Quorrel/coordinator/DistributionMode.h"
#include "Quorrel/search/InvestigationPresentationState.h"
#include "Quorrel/viewer/browsers/FileTreeSidePaneModel.h"
#include "Quorrel/viewer/browsers/QuickLookCoordinator.h"
#include "Quorrel/viewer/content/ui/ViewerSlotFactories.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Clock.h"
#include "platform/notifications/NotificationCenter.h"

namespace quorrel {

// What the viewer's file list needs of the app.
struct ViewerFileBrowserServices {
  Executor& mainQueue;
  Clock& clock;
  std::shared_ptr<UserDefaults> settings;  // the preference session's store
  NotificationCenter& notifications;
  std::shared_ptr<QuickLookCoordinator> quickLook;  // may be null: no preview
  DistributionMode distribution;
  std::function<InvestigationPresentationState()> investigation = {};  // the active filter; unset: none
  FileTreeSidePanePlacement placement = FileTreeSidePanePlacement::bottom;  // the window's is bottom
};

// `factories` with the file list under the visualisation, which builds its rows on the shared
// compute threads, previews through the app's Quick Look coordinator, offers the distribution's
// file actions and hands the chosen one to the window's model.
ViewerSlotFactories withViewerFileBrowser(ViewerSlotFactories factories, ViewerFileBrowserServices services);

}  // namespace quorrel
