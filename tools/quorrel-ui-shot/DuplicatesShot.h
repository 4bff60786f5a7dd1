#pragma once

#include <QImage>

#include <expected>
#include <string>

#include "tools/quorrel-ui-shot/ShotRegistry.h"

namespace quorrel {

// The Verified Duplicates window of a scanned `--scan-root`: its introduction, a search held
// running, or (`--duplicates-run`) the verified groups the real engine found in it.
std::expected<QImage, std::string> renderDuplicatesShot(const ShotRequest& request);

}  // namespace quorrel
