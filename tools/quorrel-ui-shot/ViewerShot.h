#pragma once

#include <QImage>

#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "tools/quorrel-ui-shot/ShotRegistry.h"

namespace quorrel {

// Runs the event loop until `done` says so or the limit passed; false on the limit.
bool runViewerShotLoopUntil(const std::function<bool()>& done, int limitMs);

// The scan root a scenario names, resolved; an error naming the scenario when it names none, or
// when the root is not a folder.
std::expected<std::string, std::string> shotScanRoot(const ShotRequest& request, std::string_view scenario);

// The real viewer window on the scan root, drawn once its scan completed.
std::expected<QImage, std::string> renderViewerShot(const ShotRequest& request);

}  // namespace quorrel
