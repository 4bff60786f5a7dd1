#pragma once

#include <QImage>

#include <expected>
#include <string>

#include "tools/quorrel-ui-shot/ShotRegistry.h"

namespace quorrel {

class ViewerWindowController;

// The viewer's Search & Filter window over the scan of `--scan-root`: empty; `--state draft` (a
// draft with conditions, not applied), `--state saved` (saved filters and recent searches),
// `--state errors` (both error rows); `--quick-filter ID` (that preset applied, its results
// listed); `--naming-sheet save|rename` with `--naming-text TEXT` (the sheet over the window).
std::expected<QImage, std::string> renderSearchFilterShot(const ShotRequest& request);

// Opens the controller's Search & Filter window, sets up the state asked for and draws it.
std::expected<QImage, std::string> grabSearchFilterShotWindow(ViewerWindowController& controller,
                                                              const ShotRequest& request);

}  // namespace quorrel
