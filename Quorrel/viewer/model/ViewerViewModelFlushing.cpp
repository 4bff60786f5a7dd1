#include <utility>

#include "Quorrel/viewer/model/ViewerViewModel.h"

// How buffered scan data reaches the screen at the refresh pace: the heavy flush of the one
// waiting index update and the light flush of progress (the change log paces itself). Each
// buffer holds only its newest value; a flush runs at once when the last one is at least an
// interval old, else exactly one delayed step waits for the rest of the interval.
namespace quorrel {
namespace {

bool endsScanOrStream(IndexUpdate::Kind kind) {
  using Kind = IndexUpdate::Kind;
  return kind == Kind::scanComplete || kind == Kind::scanAborted || kind == Kind::streamDegraded ||
         kind == Kind::volumeShutdown;
}

void cancelViewerStep(std::optional<ViewerTask>& task) {
  if (task) {
    task->cancel();
    task.reset();
  }
}

}  // namespace

void ViewerViewModel::bufferIndexUpdate(IndexUpdate update) {
  const bool carriesProgress = update.progress.has_value();
  const IndexUpdate::Kind kind = update.kind;
  if (carriesProgress) {
    bufferedProgress = update.progress;
  }
  bufferedUpdate = std::move(update);
  if (endsScanOrStream(kind)) {
    // Terminal events never wait for the pace.
    cancelViewerStep(pendingFlushTask);
    cancelViewerStep(pendingLightFlushTask);
    flushBufferedUpdate();
    return;
  }
  scheduleBufferedUpdateFlush();
  if (carriesProgress) {
    scheduleLightFlush();
  }
}

void ViewerViewModel::scheduleBufferedUpdateFlush() {
  const Duration interval = heavyFlushInterval();
  if (!lastFlush) {
    flushBufferedUpdate();
    return;
  }
  const Duration elapsed = services_.clock.now() - *lastFlush;
  if (elapsed >= interval) {
    flushBufferedUpdate();
    return;
  }
  if (!pendingFlushTask) {
    // Re-plans when it wakes: an interval that grew meanwhile makes it wait again.
    pendingFlushTask = afterDelay(interval - elapsed, [](ViewerViewModel& model) {
      model.pendingFlushTask.reset();
      model.scheduleBufferedUpdateFlush();
    });
  }
}

void ViewerViewModel::flushBufferedUpdate() {
  cancelViewerStep(pendingFlushTask);
  if (!bufferedUpdate) {
    return;
  }
  const IndexUpdate update = std::move(*bufferedUpdate);
  bufferedUpdate.reset();
  const Clock::TimePoint now = services_.clock.now();
  lastFlush = now;
  if (update.progress) {
    bufferedProgress.reset();
    lastLightFlush = now;
  } else if (bufferedProgress &&
             (update.kind == IndexUpdate::Kind::scanComplete || update.kind == IndexUpdate::Kind::scanAborted)) {
    // The last progress of a finished scan is on screen before its end.
    scanProgress = std::exchange(bufferedProgress, std::nullopt);
    lastLightFlush = now;
  }
  applyFlushedUpdate(update);
}

void ViewerViewModel::scheduleLightFlush() {
  if (!lastLightFlush || services_.clock.now() - *lastLightFlush >= lightFlushInterval) {
    publishBufferedProgress();
    return;
  }
  if (!pendingLightFlushTask) {
    pendingLightFlushTask = afterDelay(lightFlushInterval - (services_.clock.now() - *lastLightFlush),
                                       [](ViewerViewModel& model) { model.publishBufferedProgress(); });
  }
}

void ViewerViewModel::publishBufferedProgress() {
  cancelViewerStep(pendingLightFlushTask);
  if (!bufferedProgress) {
    return;
  }
  lastLightFlush = services_.clock.now();
  scanProgress = std::exchange(bufferedProgress, std::nullopt);
}

}  // namespace quorrel
