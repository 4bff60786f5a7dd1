#pragma once

#include "tools/quorrel-ui-shot/ShotRegistry.h"

namespace quorrel {

// The tray's status menu as it opens, every command in its place.
std::expected<QImage, std::string> renderStatusMenuShot(const ShotRequest& request);

}  // namespace quorrel
