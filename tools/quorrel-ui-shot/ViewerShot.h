#pragma once

#include <QImage>

#include <expected>
#include <string>

#include "tools/quorrel-ui-shot/ShotRegistry.h"

namespace quorrel {

// The real viewer window on the scan root, drawn once its scan completed.
std::expected<QImage, std::string> renderViewerShot(const ShotRequest& request);

}  // namespace quorrel
