#pragma once

#include <QImage>

#include <expected>
#include <functional>
#include <string>

#include "tools/quorrel-ui-shot/ShotRegistry.h"

namespace quorrel {

// Runs the event loop until `done` says so or the limit passed; false on the limit.
bool runViewerShotLoopUntil(const std::function<bool()>& done, int limitMs);

// The real viewer window on the scan root, drawn once its scan completed.
std::expected<QImage, std::string> renderViewerShot(const ShotRequest& request);

}  // namespace quorrel
