#pragma once

#include <QImage>

#include <expected>
#include <string>

#include "tools/quorrel-ui-shot/ShotRegistry.h"

namespace quorrel {

// The Watch timing details for `--state` none (no samples), measuring (3 of 5 with adaptive
// pacing) or measured (30 of 30).
std::expected<QImage, std::string> renderWatchTimingShot(const ShotRequest& request);

}  // namespace quorrel
