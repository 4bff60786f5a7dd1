#include "Quorrel/diagnostics/MemoryTimelineController.h"

#include <utility>

namespace quorrel {

void MemoryTimelineController::setCollectionEnabled(bool enabled, std::unordered_set<std::string> activeScans) {
  if (enabled == isCollectionEnabled_) {
    return;
  }
  isCollectionEnabled_ = enabled;
  openScans_ = enabled ? std::move(activeScans) : std::unordered_set<std::string>{};
  scanStartTicks_ = 0;
  scanEndTicks_ = 0;
}

void MemoryTimelineController::recordScanActivity(const std::string& id, MemoryTimelineScanState state) {
  if (!isCollectionEnabled_) {
    return;
  }
  if (state == MemoryTimelineScanState::scanning) {
    scanStartTicks_ += openScans_.insert(id).second ? 1 : 0;
  } else {
    scanEndTicks_ += openScans_.erase(id) > 0 ? 1 : 0;
  }
}

}  // namespace quorrel
