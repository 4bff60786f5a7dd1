#pragma once

#include <QImage>

#include <expected>
#include <string>

#include "tools/quorrel-ui-shot/ShotRegistry.h"

namespace quorrel {

class ViewerWindowController;

// The viewer's Age & Size window over the scan of `--scan-root`, once its analysis is drawn (or,
// with `--scan-incomplete`, while the scan counts as running).
std::expected<QImage, std::string> renderAgeSizeShot(const ShotRequest& request);

// Opens the controller's Age & Size window, waits for its content to settle and draws it.
std::expected<QImage, std::string> grabAgeSizeShotWindow(ViewerWindowController& controller,
                                                         const ShotRequest& request);

}  // namespace quorrel
