#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "Quorrel/preferences/VisualizationKind.h"
#include "Quorrel/viewer/model/SetterPublished.h"
#include "Quorrel/viewer/model/ViewerTask.h"
#include "Quorrel/viewer/model/WatchVisualizationDiagnostics.h"
#include "core/coverage/records/ScanProgress.h"
#include "core/volume/actor/ScanPublishCadence.h"
#include "core/volume/records/IndexUpdate.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Clock.h"

namespace quorrel {

// How scan data reaches one viewer's screen, and how the viewer paces its volume actor. The one
// waiting index update is flushed at most once per heavy interval and progress at most once per
// light interval; each buffer holds only its newest value, and a flush runs at once when the last
// one is at least an interval old, else exactly one delayed step waits for the rest. The refresh
// rate sets the flush interval and the actor's publication cadence; a slow redraw stretches both
// while scanning, and the recent redraws stretch live Watch updates after the scan. Main queue only.
class ViewerPacing {
 public:
  using Duration = Clock::Duration;
  // Runs `step` on the main queue after `wait`, while the owner lives.
  using Schedule = std::function<ViewerTask(Duration wait, std::function<void(ViewerPacing&)> step)>;
  // Hands a cadence to the actor; `delivered` runs on the main queue once it took it, while the
  // owner lives.
  using SendCadence = std::function<void(ScanPublishCadence cadence, std::function<void(ViewerPacing&)> delivered)>;

  static constexpr Duration lightFlushInterval = std::chrono::milliseconds(100);
  static constexpr std::size_t redrawSampleLimit = 240;

  struct Collaborators {
    Clock& clock;
    Schedule schedule;
    const UserDefaults& settings;  // the refresh rate's and Watch cadence's preferences
    std::function<bool()> scanIsComplete;
    std::function<void(const IndexUpdate&)> applyFlushedUpdate;
    std::function<void(std::optional<ScanProgress>)> showProgress;
    SendCadence sendCadence;  // none without an actor
    std::function<void(VisualizationKind, double seconds)> recordRender;
  };

  // `tracksRefreshRate`: the interval follows the refresh-rate preference, as does the
  // publications' overhead.
  ViewerPacing(ObjectWillChange& willChange, Collaborators collaborators, Duration flushInterval,
               bool tracksRefreshRate);
  ~ViewerPacing();
  ViewerPacing(const ViewerPacing&) = delete;
  ViewerPacing& operator=(const ViewerPacing&) = delete;

  // Flushing. Terminal updates (a scan's end, a degraded stream, a volume gone) never wait.
  void bufferIndexUpdate(IndexUpdate update);
  void flushBufferedUpdate();
  void publishBufferedProgress();
  // The waiting update, flushed at the current heavy interval (the pace changed).
  void rescheduleFlushForWatchCadence();
  const std::optional<IndexUpdate>& bufferedUpdate() const { return bufferedUpdate_; }
  bool isFlushPending() const { return pendingFlushTask_.has_value(); }

  // Pacing.
  Duration flushInterval() const { return flushInterval_; }
  bool tracksUIRefreshRatePreference() const { return tracksRefreshRate_; }
  void setFlushInterval(Duration interval) { flushInterval_ = interval; }
  // Sends the actor the cadence of the current state, unless it was the last one sent.
  void updateScanPublishCadence();
  const std::optional<ScanPublishCadence>& requestedScanPublishCadence() const { return requestedCadence_; }
  Duration scanningPublishInterval() const;
  Duration heavyFlushInterval() const;
  WatchVisualizationDiagnostics watchVisualizationDiagnostics() const;

  // Redraw timing: what the views report after each finished redraw.
  void recordVisualizationRedraw(VisualizationKind kind, double durationSeconds);
  // A completed scan starts its live redraw samples afresh.
  void scanDidComplete() { postScanRedrawDurations_.clear(); }
  // A new scan forgets every redraw and sends its cadence.
  void scanDidRestart();
  SetterPublished<std::optional<double>, ViewerPacing> lastVisualizationRedrawDuration;
  SetterPublished<std::optional<VisualizationKind>, ViewerPacing> lastVisualizationRedrawKind;

  // Ends every wait and drops what the buffers hold.
  void stop();

 private:
  void scheduleBufferedUpdateFlush();
  void scheduleLightFlush();
  double publicationFraction() const;
  Duration watchCadence() const;
  void sendNextScanPublishCadence();

  Collaborators collaborators_;
  Duration flushInterval_;
  const bool tracksRefreshRate_;

  std::optional<IndexUpdate> bufferedUpdate_;
  std::optional<Clock::TimePoint> lastFlush_;
  std::optional<ViewerTask> pendingFlushTask_;
  std::optional<ScanProgress> bufferedProgress_;
  std::optional<Clock::TimePoint> lastLightFlush_;
  std::optional<ViewerTask> pendingLightFlushTask_;

  std::optional<ViewerTask> cadenceUpdateTask_;  // of the newest cadence decided
  std::optional<ScanPublishCadence> requestedCadence_;
  // Cadences decided but not yet handed to the actor, each with its task; one delivery at a
  // time, so the actor receives them in the order they were decided.
  std::deque<std::pair<ViewerTask, ScanPublishCadence>> cadenceDeliveries_;
  bool cadenceDeliveryInFlight_ = false;
  std::vector<double> postScanRedrawDurations_;  // seconds, oldest first
};

}  // namespace quorrel
