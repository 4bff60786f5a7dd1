/*
 * Holds back the newest index update and the newest scan progress until their intervals have
 * passed, then hands them on through the collaborators' callbacks. bufferIndexUpdate is the way
 * in: it flushes at once or leaves one delayed step, marked by a filled task slot. Redraw times
 * given to recordVisualizationRedraw feed back into the heavy interval and, during a scan, into
 * the cadence queued for the actor. The two flush paths share bufferedProgress_: a full flush that
 * carries progress also clears the waiting progress and restarts the light interval.
 */
#include "Quorrel/viewer/model/ViewerPacing.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsStore.h"

namespace quorrel {
namespace {

double paceSeconds(Clock::Duration duration) { return std::chrono::duration<double>(duration).count(); }

// Whole milliseconds, taken to the ceiling.
Clock::Duration paceCeilingMilliseconds(double seconds) {
  // Rounding up keeps a wait from ending early: 0.0625 s is 62.5 ms and becomes 63 ms, where the
  // cast alone would cut it to 62.
  return std::chrono::milliseconds(static_cast<std::int64_t>(std::ceil(seconds * 1000)));
}

// Multiples of the last redraw that the pace keeps between two updates.
constexpr double redrawCostMultiple = 6;

// Wider than the test in flushBufferedUpdate, where only the two scan ends push out leftover
// progress.
bool endsScanOrStream(IndexUpdate::Kind kind) {
  using Kind = IndexUpdate::Kind;
  return kind == Kind::scanComplete || kind == Kind::scanAborted || kind == Kind::streamDegraded ||
         kind == Kind::volumeShutdown;
}

// The schedulers read an empty slot as "no step waiting", so a cancel without the reset would keep
// them from starting another.
void cancelStep(std::optional<ViewerTask>& task) {
  if (task) {
    task->cancel();
    task.reset();
  }
}

}  // namespace

ViewerPacing::ViewerPacing(ObjectWillChange& willChange, Collaborators collaborators, Duration flushInterval,
                           bool tracksRefreshRate)
    : lastVisualizationRedrawDuration(willChange, std::nullopt),
      lastVisualizationRedrawKind(willChange, std::nullopt),
      collaborators_(std::move(collaborators)),
      flushInterval_(flushInterval),
      tracksRefreshRate_(tracksRefreshRate) {}

ViewerPacing::~ViewerPacing() {
  for (std::optional<ViewerTask>* task : {&pendingFlushTask_, &pendingLightFlushTask_, &cadenceUpdateTask_}) {
    if (*task) {
      (*task)->cancel();
    }
  }
}

void ViewerPacing::bufferIndexUpdate(IndexUpdate update) {
  const bool carriesProgress = update.progress.has_value();
  // Read before the move below, since the kind is still needed afterwards.
  const IndexUpdate::Kind kind = update.kind;
  if (carriesProgress) {
    bufferedProgress_ = update.progress;
  }
  bufferedUpdate_ = std::move(update);
  if (endsScanOrStream(kind)) {
    cancelStep(pendingFlushTask_);
    cancelStep(pendingLightFlushTask_);
    flushBufferedUpdate();
    return;
  }
  scheduleBufferedUpdateFlush();
  // If the call above flushed at once, the progress went out with the update; the light step then
  // ends without showing anything unless newer progress has come in.
  if (carriesProgress) {
    scheduleLightFlush();
  }
}

void ViewerPacing::scheduleBufferedUpdateFlush() {
  const Duration interval = heavyFlushInterval();
  if (!lastFlush_) {
    flushBufferedUpdate();
    return;
  }
  const Duration elapsed = collaborators_.clock.now() - *lastFlush_;
  if (elapsed >= interval) {
    flushBufferedUpdate();
    return;
  }
  // Later updates replace the buffered one but do not push the deadline back. With a 250 ms
  // interval and a flush 100 ms ago, the step waits 150 ms, however many updates arrive meanwhile.
  if (!pendingFlushTask_) {
    // Re-plans when it wakes: an interval that grew meanwhile makes it wait again.
    pendingFlushTask_ = collaborators_.schedule(interval - elapsed, [](ViewerPacing& pacing) {
      // Emptied first, or the re-plan would take this very step for one still waiting and start no
      // new one.
      pacing.pendingFlushTask_.reset();
      pacing.scheduleBufferedUpdateFlush();
    });
  }
}

void ViewerPacing::flushBufferedUpdate() {
  cancelStep(pendingFlushTask_);
  if (!bufferedUpdate_) {
    return;
  }
  const IndexUpdate update = std::move(*bufferedUpdate_);
  // Buffer and timestamps are settled before the callbacks run, so an update buffered from inside
  // one of them is kept and paced against this flush.
  bufferedUpdate_.reset();
  const Clock::TimePoint now = collaborators_.clock.now();
  lastFlush_ = now;
  // The buffered update is the newest, so its progress is the newest too; the separate copy has
  // nothing to add.
  if (update.progress) {
    bufferedProgress_.reset();
    lastLightFlush_ = now;
  } else if (bufferedProgress_ &&
             (update.kind == IndexUpdate::Kind::scanComplete || update.kind == IndexUpdate::Kind::scanAborted)) {
    // The last progress of a finished scan is on screen before its end.
    collaborators_.showProgress(std::exchange(bufferedProgress_, std::nullopt));
    lastLightFlush_ = now;
  }
  collaborators_.applyFlushedUpdate(update);
}

void ViewerPacing::scheduleLightFlush() {
  // The same plan as the heavy flush, but with a constant interval, so the step can publish on
  // waking without planning again. Progress shown 30 ms ago means a wait of 70 ms.
  if (!lastLightFlush_ || collaborators_.clock.now() - *lastLightFlush_ >= lightFlushInterval) {
    publishBufferedProgress();
    return;
  }
  if (!pendingLightFlushTask_) {
    pendingLightFlushTask_ = collaborators_.schedule(lightFlushInterval - (collaborators_.clock.now() - *lastLightFlush_),
                                                     [](ViewerPacing& pacing) { pacing.publishBufferedProgress(); });
  }
}

void ViewerPacing::publishBufferedProgress() {
  cancelStep(pendingLightFlushTask_);
  if (!bufferedProgress_) {
    return;
  }
  lastLightFlush_ = collaborators_.clock.now();
  collaborators_.showProgress(std::exchange(bufferedProgress_, std::nullopt));
}

// A waiting step keeps the delay it was given. It notices a longer interval when it wakes, but a
// shorter one takes effect early only through this new plan.
void ViewerPacing::rescheduleFlushForWatchCadence() {
  if (!bufferedUpdate_) {
    return;
  }
  cancelStep(pendingFlushTask_);
  scheduleBufferedUpdateFlush();
}

double ViewerPacing::publicationFraction() const {
  return tracksRefreshRate_
             ? publicationOverheadFraction(SettingsStore::read(collaborators_.settings, settings::uiRefreshRate))
             : ScanPublishCadence::defaultPublicationOverheadFraction;
}

void ViewerPacing::updateScanPublishCadence() {
  if (!collaborators_.sendCadence) {
    return;
  }
  const Duration interval = collaborators_.scanIsComplete() ? flushInterval_ : scanningPublishInterval();
  const ScanPublishCadence cadence{interval, publicationFraction()};
  // Compared with the last cadence decided, which may still be queued, so repeated redraws with an
  // unchanged result add no deliveries.
  if (requestedCadence_ == cadence) {
    return;
  }
  requestedCadence_ = cadence;
  const ViewerTask task;
  // The queue entry and this slot go by the same task, which lets stop() and the destructor call
  // off the newest cadence before it is sent.
  cadenceUpdateTask_ = task;
  cadenceDeliveries_.emplace_back(task, cadence);
  if (!cadenceDeliveryInFlight_) {
    sendNextScanPublishCadence();
  }
}

void ViewerPacing::sendNextScanPublishCadence() {
  while (!cadenceDeliveries_.empty()) {
    auto [task, cadence] = std::move(cadenceDeliveries_.front());
    cadenceDeliveries_.pop_front();
    if (task.isCancelled()) {
      continue;
    }
    // Set before the call: the reply clears the flag, and setting it afterwards could leave it
    // stuck if the reply had already run.
    cadenceDeliveryInFlight_ = true;
    collaborators_.sendCadence(cadence, [](ViewerPacing& pacing) {
      pacing.cadenceDeliveryInFlight_ = false;
      pacing.sendNextScanPublishCadence();
    });
    return;
  }
}

// The larger of the flush interval and six times the last redraw. With a 1 s flush interval, a
// redraw of 0.25 s gives 1500 ms, while one of 0.1 s leaves it at 1000 ms. A negative duration is
// ignored.
ViewerPacing::Duration ViewerPacing::scanningPublishInterval() const {
  double value = std::max(0.0, paceSeconds(flushInterval_));
  if (*lastVisualizationRedrawDuration && **lastVisualizationRedrawDuration >= 0) {
    value = std::max(value, redrawCostMultiple * **lastVisualizationRedrawDuration);
  }
  return paceCeilingMilliseconds(value);
}

WatchVisualizationDiagnostics ViewerPacing::watchVisualizationDiagnostics() const {
  const UserDefaults& settings = collaborators_.settings;
  WatchVisualizationDiagnostics diagnostics;
  // At least one, so the mean below never divides by zero once the sample count is reached.
  diagnostics.requiredSampleCount = std::max<std::int64_t>(1, SettingsStore::watchVisualizationSampleCount(settings));
  diagnostics.minimumInterval = std::max(0.0, SettingsStore::watchVisualizationMinimumInterval(settings));
  diagnostics.adaptiveEnabled = SettingsStore::watchVisualizationAdaptiveCadenceEnabled(settings);
  // Takes the newest samples, up to the required count; with fewer recorded, it takes them all and
  // the adaptive step below does not apply.
  const auto taken =
      std::min(postScanRedrawDurations_.size(), static_cast<std::size_t>(diagnostics.requiredSampleCount));
  for (auto sample = postScanRedrawDurations_.end() - static_cast<std::ptrdiff_t>(taken);
       sample != postScanRedrawDurations_.end(); ++sample) {
    diagnostics.samples.push_back(std::max(0.0, *sample));
  }
  double cadence = diagnostics.minimumInterval;
  if (diagnostics.adaptiveEnabled && std::ssize(diagnostics.samples) >= diagnostics.requiredSampleCount) {
    const double mean = std::accumulate(diagnostics.samples.begin(), diagnostics.samples.end(), 0.0) /
                        static_cast<double>(diagnostics.samples.size());
    // Three required samples of 0.25 s each ask for 1.5 s, which counts only if it exceeds the
    // minimum interval.
    cadence = std::max(cadence, redrawCostMultiple * mean);
  }
  diagnostics.visualizationLimitInterval = std::max(0.0, paceSeconds(flushInterval_));
  diagnostics.effectiveInterval = std::max(cadence, diagnostics.visualizationLimitInterval);
  return diagnostics;
}

ViewerPacing::Duration ViewerPacing::watchCadence() const {
  return paceCeilingMilliseconds(watchVisualizationDiagnostics().effectiveInterval);
}

// During a scan the last redraw sets the pace; afterwards only file system deltas are slowed to
// the Watch cadence, and other kinds keep the plain flush interval. The answer thus depends on
// which update is buffered at the time of the call.
ViewerPacing::Duration ViewerPacing::heavyFlushInterval() const {
  if (!collaborators_.scanIsComplete()) {
    return scanningPublishInterval();
  }
  if (bufferedUpdate_ && bufferedUpdate_->kind == IndexUpdate::Kind::fsEventDelta) {
    return std::max(flushInterval_, watchCadence());
  }
  return flushInterval_;
}

void ViewerPacing::recordVisualizationRedraw(VisualizationKind kind, double durationSeconds) {
  // Stored before the cadence update below, because scanningPublishInterval reads it.
  lastVisualizationRedrawDuration.set(durationSeconds);
  lastVisualizationRedrawKind.set(kind);
  collaborators_.recordRender(kind, durationSeconds);
  if (collaborators_.scanIsComplete()) {
    postScanRedrawDurations_.push_back(durationSeconds);
    if (postScanRedrawDurations_.size() > redrawSampleLimit) {
      // Drops from the front, so the newest 240 samples remain in order.
      postScanRedrawDurations_.erase(postScanRedrawDurations_.begin(),
                                     postScanRedrawDurations_.end() - static_cast<std::ptrdiff_t>(redrawSampleLimit));
    }
    return;
  }
  updateScanPublishCadence();
  rescheduleFlushForWatchCadence();
}

void ViewerPacing::scanDidRestart() {
  // The old redraws go first; otherwise the cadence computed at the end could still be stretched
  // by them.
  postScanRedrawDurations_.clear();
  lastVisualizationRedrawDuration.set(std::nullopt);
  lastVisualizationRedrawKind.set(std::nullopt);
  updateScanPublishCadence();
}

// The flush times stay, so an update buffered later is still paced against the last flush.
void ViewerPacing::stop() {
  cancelStep(pendingFlushTask_);
  bufferedUpdate_.reset();
  cancelStep(cadenceUpdateTask_);
  cancelStep(pendingLightFlushTask_);
  bufferedProgress_.reset();
}

}  // namespace quorrel
