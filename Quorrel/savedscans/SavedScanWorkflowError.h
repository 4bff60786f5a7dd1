#pragma once

#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Why a viewer cannot hand over its scan for saving, checked in this order.
enum class SavedScanWorkflowError { scanNotComplete, snapshotUnavailable, coverageUnavailable };

template <>
struct RawValueNames<SavedScanWorkflowError> {
  static constexpr std::array<std::string_view, 3> names{"scan_not_complete", "snapshot_unavailable",
                                                         "coverage_unavailable"};
};

constexpr std::string_view savedScanWorkflowMessage(SavedScanWorkflowError error) noexcept {
  switch (error) {
    case SavedScanWorkflowError::scanNotComplete: return "Finish the scan before saving it.";
    case SavedScanWorkflowError::snapshotUnavailable: return "The completed scan snapshot is unavailable.";
    case SavedScanWorkflowError::coverageUnavailable: return "The completed scan coverage evidence is unavailable.";
  }
  return "Finish the scan before saving it.";
}

}  // namespace quorrel
