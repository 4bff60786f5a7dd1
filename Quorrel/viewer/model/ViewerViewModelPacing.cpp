/*
 * Turns the refresh rate and measured redraw times into the waits between updates. New values
 * enter through `applyRefreshRate` and `recordVisualizationRedraw`, which store them first and
 * then re-time what depends on them: the buffered update's flush and the cadence sent to the
 * volume actor. Cadences pass through a queue with one delivery in flight, and the interval
 * methods work out their result from current state on each call.
 */
#include <algorithm>
#include <cmath>
#include <numeric>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"

// How a viewer paces itself and its volume actor: the refresh rate sets the flush interval and
// the actor's publication cadence; a slow redraw stretches both while scanning, and the recent
// redraws stretch live Watch updates after the scan.
namespace quorrel {
namespace {

double viewerPaceSeconds(Clock::Duration duration) { return std::chrono::duration<double>(duration).count(); }

// Whole milliseconds, taken to the ceiling.
Clock::Duration viewerPaceCeilingMilliseconds(double seconds) {
  // Rounding up keeps a wait from coming out shorter than asked: 0.0161 s gives 17 ms, not 16.
  return std::chrono::milliseconds(static_cast<std::int64_t>(std::ceil(seconds * 1000)));
}

// Multiples of the last redraw that the pace keeps between two updates.
constexpr double viewerRedrawCostMultiple = 6;

}  // namespace

void ViewerViewModel::applyRefreshRate(UIRefreshRate rate) {
  // Set first, because the cadence update at the end computes from it.
  flushInterval = quorrel::flushInterval(rate);
  if (requests_) {
    // The warm-up's delay follows the flush interval.
    requests_->cancelVisualizationWarmup(*this);
    requests_->scheduleVisualizationWarmup(*this);
  }
  // The free-space tile's steps are flush intervals: it goes on from where it is at the new pace.
  capacity_.restartFreeSpaceGrowth();
  // A flush already pending was timed at the old pace, so it is cancelled and scheduled anew; the
  // buffered update itself is kept.
  if (bufferedUpdate) {
    if (pendingFlushTask) {
      pendingFlushTask->cancel();
      pendingFlushTask.reset();
    }
    scheduleBufferedUpdateFlush();
  }
  updateScanPublishCadence();
}

double ViewerViewModel::publicationFraction() const {
  return tracksUIRefreshRatePreference
             ? publicationOverheadFraction(SettingsStore::read(*services_.settings, settings::uiRefreshRate))
             : ScanPublishCadence::defaultPublicationOverheadFraction;
}

void ViewerViewModel::updateScanPublishCadence() {
  if (!volumeActor) {
    return;
  }
  const Duration interval = *scanState == ScanState::complete ? flushInterval : scanningPublishInterval();
  const ScanPublishCadence cadence{interval, publicationFraction()};
  // Compares with the cadence last requested, not last delivered, so a repeat is dropped even
  // while the first is still queued.
  if (requestedScanPublishCadence == cadence) {
    return;
  }
  requestedScanPublishCadence = cadence;
  const ViewerTask task;
  scanPublishIntervalUpdateTask = task;
  cadenceDeliveries_.emplace_back(task, cadence);
  // With a delivery in flight the new entry just waits: that delivery's callback goes on with the
  // queue.
  if (!cadenceDeliveryInFlight_) {
    sendNextScanPublishCadence();
  }
}

// Skips cancelled entries, sends the first live one and returns. The callback lowers the flag and
// calls this again, so cadences reach the actor one by one in the order requested. The callback
// holds only a weak reference and does nothing once the model is gone.
void ViewerViewModel::sendNextScanPublishCadence() {
  while (!cadenceDeliveries_.empty()) {
    auto [task, cadence] = std::move(cadenceDeliveries_.front());
    cadenceDeliveries_.pop_front();
    if (task.isCancelled()) {
      continue;
    }
    cadenceDeliveryInFlight_ = true;
    volumeActor->setScanPublishCadence(cadence, services_.mainQueue, [self = weakRef()] {
      if (auto model = self.lock()) {
        model->cadenceDeliveryInFlight_ = false;
        model->sendNextScanPublishCadence();
      }
    });
    return;
  }
}

// The longer of the flush interval and six times the last redraw. At a flush interval of 0.5 s, a
// redraw of 0.25 s gives 1500 ms, while one of 0.0625 s gives 0.375 s and leaves 500 ms. A
// negative duration is ignored.
ViewerViewModel::Duration ViewerViewModel::scanningPublishInterval() const {
  double value = std::max(0.0, viewerPaceSeconds(flushInterval));
  if (*lastVisualizationRedrawDuration && **lastVisualizationRedrawDuration >= 0) {
    value = std::max(value, viewerRedrawCostMultiple * **lastVisualizationRedrawDuration);
  }
  return viewerPaceCeilingMilliseconds(value);
}

WatchVisualizationDiagnostics ViewerViewModel::watchVisualizationDiagnostics() const {
  const UserDefaults& settings = *services_.settings;
  WatchVisualizationDiagnostics diagnostics;
  // At least one sample is required, so the mean below never divides by zero.
  diagnostics.requiredSampleCount = std::max<std::int64_t>(1, SettingsStore::watchVisualizationSampleCount(settings));
  diagnostics.minimumInterval = std::max(0.0, SettingsStore::watchVisualizationMinimumInterval(settings));
  diagnostics.adaptiveEnabled = SettingsStore::watchVisualizationAdaptiveCadenceEnabled(settings);
  // Takes the newest samples, and no more than there are, so the iterator cannot start before the
  // beginning.
  const auto taken = std::min(postScanVisualizationRedrawDurations.size(),
                              static_cast<std::size_t>(diagnostics.requiredSampleCount));
  for (auto sample = postScanVisualizationRedrawDurations.end() - static_cast<std::ptrdiff_t>(taken);
       sample != postScanVisualizationRedrawDurations.end(); ++sample) {
    diagnostics.samples.push_back(std::max(0.0, *sample));
  }
  double cadence = diagnostics.minimumInterval;
  // Redraw times count only once enough samples exist. With three required, 0.25, 0.5 and 0.75 s
  // average 0.5 s and ask for 3 s; with only two, the minimum interval stands.
  if (diagnostics.adaptiveEnabled && std::ssize(diagnostics.samples) >= diagnostics.requiredSampleCount) {
    const double mean = std::accumulate(diagnostics.samples.begin(), diagnostics.samples.end(), 0.0) /
                        static_cast<double>(diagnostics.samples.size());
    cadence = std::max(cadence, viewerRedrawCostMultiple * mean);
  }
  diagnostics.visualizationLimitInterval = std::max(0.0, viewerPaceSeconds(flushInterval));
  diagnostics.effectiveInterval = std::max(cadence, diagnostics.visualizationLimitInterval);
  return diagnostics;
}

ViewerViewModel::Duration ViewerViewModel::watchCadence() const {
  const WatchVisualizationDiagnostics diagnostics = watchVisualizationDiagnostics();
  return viewerPaceCeilingMilliseconds(diagnostics.effectiveInterval);
}

// Only file system changes buffered after a completed scan wait for the watch cadence; other
// updates then go at the plain flush interval.
ViewerViewModel::Duration ViewerViewModel::heavyFlushInterval() const {
  if (*scanState != ScanState::complete) {
    return scanningPublishInterval();
  }
  if (bufferedUpdate && bufferedUpdate->kind == IndexUpdate::Kind::fsEventDelta) {
    return std::max(flushInterval, watchCadence());
  }
  return flushInterval;
}

void ViewerViewModel::rescheduleFlushForWatchCadence() {
  if (!bufferedUpdate) {
    return;
  }
  if (pendingFlushTask) {
    pendingFlushTask->cancel();
    pendingFlushTask.reset();
  }
  scheduleBufferedUpdateFlush();
}

void ViewerViewModel::recordVisualizationRedraw(VisualizationKind kind, double durationSeconds) {
  lastVisualizationRedrawDuration = durationSeconds;
  lastVisualizationRedrawKind = kind;
  analytics_.recordActivity(
      [kind, durationSeconds](AnalyticsActivityRecorder& recorder) { recorder.recordRender(kind, durationSeconds); });
  // After the scan a redraw is only kept as a sample, trimmed to the newest `redrawSampleLimit`,
  // and a pending flush keeps its time. During a scan it re-times cadence and flush at once.
  if (*scanState == ScanState::complete) {
    postScanVisualizationRedrawDurations.push_back(durationSeconds);
    if (postScanVisualizationRedrawDurations.size() > redrawSampleLimit) {
      postScanVisualizationRedrawDurations.erase(
          postScanVisualizationRedrawDurations.begin(),
          postScanVisualizationRedrawDurations.end() - static_cast<std::ptrdiff_t>(redrawSampleLimit));
    }
    return;
  }
  updateScanPublishCadence();
  if (bufferedUpdate) {
    if (pendingFlushTask) {
      pendingFlushTask->cancel();
      pendingFlushTask.reset();
    }
    scheduleBufferedUpdateFlush();
  }
}

}  // namespace quorrel
