/*
 * Keeps the growth-colouring state in step with one outstanding task and its token: beginning
 * cancels the previous task and issues a new token, while cancelling and settling drop both.
 */
#include "Quorrel/viewer/model/ViewerDeltaTreemap.h"

#include <utility>

namespace quorrel {

void ViewerDeltaTreemap::cancelDeltaTreemap(DeltaTreemapState state) {
  if (deltaTreemapTask_) {
    deltaTreemapTask_->cancel();
    deltaTreemapTask_.reset();
  }
  deltaTreemapRequestID_.reset();
  // Cancelling again with an equal state assigns nothing and so announces nothing.
  if (*deltaTreemapState_ != state) {
    deltaTreemapState_ = std::move(state);
  }
}

Uuid ViewerDeltaTreemap::beginDeltaTreemap(ViewerTask task) {
  if (deltaTreemapTask_) {
    deltaTreemapTask_->cancel();
  }
  const Uuid request = Uuid::random();
  deltaTreemapTask_ = std::move(task);
  deltaTreemapRequestID_ = request;
  deltaTreemapState_ = DeltaTreemapState{DeltaTreemapState::LoadingBaseline{}};
  return request;
}

void ViewerDeltaTreemap::settleDeltaTreemap(DeltaTreemapState state) {
  // The request has ended, so its task is dropped without a cancel.
  deltaTreemapTask_.reset();
  deltaTreemapRequestID_.reset();
  deltaTreemapState_ = std::move(state);
}

}  // namespace quorrel
