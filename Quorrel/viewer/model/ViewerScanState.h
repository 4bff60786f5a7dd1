#pragma once

#include "core/coverage/CompletenessScanLifecycle.h"

namespace quorrel {

// Where a viewer's scan stands.
enum class ViewerScanState { scanning, aborted, complete };

// The scan's lifecycle as completeness assessments describe it.
constexpr CompletenessScanLifecycle completenessLifecycleOf(ViewerScanState state) noexcept {
  switch (state) {
    case ViewerScanState::scanning: return CompletenessScanLifecycle::inProgress;
    case ViewerScanState::aborted: return CompletenessScanLifecycle::aborted;
    case ViewerScanState::complete: return CompletenessScanLifecycle::complete;
  }
  return CompletenessScanLifecycle::inProgress;
}

}  // namespace quorrel
