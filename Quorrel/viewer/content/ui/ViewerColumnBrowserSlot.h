#pragma once

#include <functional>
#include <memory>

#include "Quorrel/coordinator/DistributionMode.h"
#include "Quorrel/search/InvestigationPresentationState.h"
#include "Quorrel/viewer/browsers/QuickLookCoordinator.h"
#include "Quorrel/viewer/content/ui/ViewerSlotFactories.h"

namespace quorrel {

// `factories` with the viewer's column browser: it previews through the app's one Quick Look
// coordinator (may be null: no preview), offers the distribution's file actions, hands the chosen
// one to the window's model and re-scans through it, and asks the one Read-Only Mode test. `investigation`, when set, gives the active filter's presentation.
ViewerSlotFactories withViewerColumnBrowser(ViewerSlotFactories factories, Executor& mainQueue,
                                            std::shared_ptr<QuickLookCoordinator> quickLook, DistributionMode distribution,
                                            std::function<InvestigationPresentationState()> investigation = {});

}  // namespace quorrel
