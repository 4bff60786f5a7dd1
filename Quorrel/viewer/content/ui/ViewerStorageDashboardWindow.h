#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "Quorrel/coverageviews/UnreadableItemsSnapshot.h"
#include "Quorrel/viewer/window/ViewerAuxiliaryWindows.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Executor.h"

namespace quorrel {

// The viewer's storage dashboard factory: a "Storage — <root>" window over the viewer's root and
// capacity volume, fed the viewer's scanned bytes and coverage at each refresh; its evidence
// opens the viewer's Unreadable Items window, rescans through the viewer and manages exclusion
// rules through `openExclusionSettings`, its guide and inspector open help topics through
// `openHelp`. The window reads capacity and restore points off
// the main queue; deletes and purges run on a worker of its own, where the build allows them.
ViewerAuxiliaryWindows::Factory storageDashboardWindowFactory(
    Executor& mainQueue, std::shared_ptr<UserDefaults> settings,
    std::function<void(const UnreadableItemsSnapshot&)> showUnreadableItems,
    std::function<void(std::string_view anchor)> openHelp, std::function<void()> openExclusionSettings);

}  // namespace quorrel
