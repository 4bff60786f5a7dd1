#pragma once

#include <QImage>

#include <expected>
#include <string>

#include "tools/quorrel-ui-shot/ShotRegistry.h"

namespace quorrel {

// The Unreadable Items window for `--state` mixed (three rows, one likely system-protected, two
// selected), protected-only (every row hidden behind the toggle) or count-only (no paths kept).
std::expected<QImage, std::string> renderUnreadableItemsShot(const ShotRequest& request);

}  // namespace quorrel
