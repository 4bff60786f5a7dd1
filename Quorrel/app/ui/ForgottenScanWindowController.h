#pragma once

#include <memory>

#include "Quorrel/app/ui/ScanPlaceholderWindowController.h"

namespace quorrel {

// The window a viewer leaves behind when its scan is forgotten to free memory: the placeholder
// window's shape and mechanics, saying the data was forgotten, with nothing to look up.
inline std::shared_ptr<ScanPlaceholderWindowController> makeForgottenScanWindowController(
    ScanPlaceholderWindowController::Services services, VolumeInfo volume) {
  return std::make_shared<ScanPlaceholderWindowController>(
      std::move(services), std::move(volume), ScanPlaceholderWindowController::Kind::forgotten, std::nullopt);
}

}  // namespace quorrel
