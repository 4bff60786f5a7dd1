#pragma once

#include <QImage>

#include <expected>
#include <string>

#include "tools/quorrel-ui-shot/ShotRegistry.h"

namespace quorrel {

// The Feature Guide window of the first run (`--state access`, `topic`) or opened from the menu
// (`--state first`, `volumes`, `done`), over the volumes of `--volumes FILE`.
std::expected<QImage, std::string> renderInitialSetupShot(const ShotRequest& request);
std::expected<QImage, std::string> renderFeatureGuideShot(const ShotRequest& request);

}  // namespace quorrel
