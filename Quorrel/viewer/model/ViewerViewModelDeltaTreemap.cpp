/*
 * Keeps the delta treemap's task, request ID and state in step: beginning replaces a running task
 * and returns a fresh ID, while settling or cancelling drops both and stores the given state.
 */
#include <utility>

#include "Quorrel/viewer/model/ViewerViewModel.h"

namespace quorrel {

void ViewerViewModel::cancelDeltaTreemap(DeltaTreemapState state) {
  if (deltaTreemapTask) {
    deltaTreemapTask->cancel();
    deltaTreemapTask.reset();
  }
  deltaTreemapRequestID.reset();
  // An equal state is not assigned again, so repeated cancels change nothing.
  if (*deltaTreemapState_ != state) {
    deltaTreemapState_ = std::move(state);
  }
}

Uuid ViewerViewModel::beginDeltaTreemap(ViewerTask task) {
  if (deltaTreemapTask) {
    deltaTreemapTask->cancel();
  }
  const Uuid request = Uuid::random();
  deltaTreemapTask = std::move(task);
  deltaTreemapRequestID = request;
  deltaTreemapState_ = DeltaTreemapState{DeltaTreemapState::LoadingBaseline{}};
  return request;
}

void ViewerViewModel::settleDeltaTreemap(DeltaTreemapState state) {
  deltaTreemapTask.reset();
  deltaTreemapRequestID.reset();
  deltaTreemapState_ = std::move(state);
}

}  // namespace quorrel
