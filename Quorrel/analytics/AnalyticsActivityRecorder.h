#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <variant>
#include <vector>

#include "Quorrel/analytics/AnalyticsEvent.h"
#include "Quorrel/preferences/VisualizationKind.h"
#include "platform/dispatch/Executor.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// Adds `count` to `counter`: a negative count adds nothing, and the sum stays at the largest value
// instead of overflowing.
void addActivityCount(std::int64_t& counter, std::int64_t count = 1);

// The visualisation as the event catalogue names it (the leaderboard is "largest files").
AnalyticsEvent::Visualization analyticsVisualizationOf(VisualizationKind kind);

// General interaction counts; never part of a summary.
struct AnalyticsActivitySession {
  std::int64_t scansStarted = 0;
  std::int64_t completedActions = 0;
  std::int64_t visualizationChanges = 0;
  std::int64_t navigation = 0;
  std::int64_t leafSelections = 0;
  std::int64_t returnActivity = 0;
  friend bool operator==(const AnalyticsActivitySession&, const AnalyticsActivitySession&) = default;
};

struct AnalyticsVisualizationCounters {
  std::int64_t opened = 0;
  std::int64_t zoom = 0;
  std::int64_t back = 0;
  friend bool operator==(const AnalyticsVisualizationCounters&, const AnalyticsVisualizationCounters&) = default;
};

struct AnalyticsPanelCounters {
  std::int64_t opened = 0;
  std::int64_t selections = 0;
  friend bool operator==(const AnalyticsPanelCounters&, const AnalyticsPanelCounters&) = default;
};

struct CLIKey {
  AnalyticsEvent::CLICommand command = AnalyticsEvent::CLICommand::health;
  AnalyticsEvent::CLIOutcome outcome = AnalyticsEvent::CLIOutcome::succeeded;
  AnalyticsEvent::DurationBucket duration = AnalyticsEvent::DurationBucket::underOneSecond;
  friend auto operator<=>(const CLIKey&, const CLIKey&) = default;
};

struct AnalyticsRenderCounters {
  std::map<AnalyticsEvent::RenderDurationBucket, std::int64_t> buckets;
  std::int64_t count = 0;
  std::int64_t slowCount = 0;  // 100 ms or more

  // The bucket holding the `fraction` percentile of the renders; `slower` past the counts.
  AnalyticsEvent::RenderDurationBucket percentile(double fraction) const;
  friend bool operator==(const AnalyticsRenderCounters&, const AnalyticsRenderCounters&) = default;
};

struct AnalyticsWatchCounters {
  std::int64_t batches = 0;
  std::int64_t events = 0;
  std::int64_t changes = 0;
  double utilizationTotal = 0;  // percent, summed over the samples
  std::int64_t utilizationSampleCount = 0;
  friend bool operator==(const AnalyticsWatchCounters&, const AnalyticsWatchCounters&) = default;
};

// One summary ready to be handed on, with the counts it was built from, so that exactly those are
// taken off once the sink accepted it: what was counted meanwhile stays.
struct AnalyticsPendingSummary {
  struct CLIUsed {
    friend bool operator==(const CLIUsed&, const CLIUsed&) = default;
  };
  struct Visualization {
    AnalyticsEvent::Visualization visualization;
    AnalyticsVisualizationCounters counters;
    friend bool operator==(const Visualization&, const Visualization&) = default;
  };
  struct Panel {
    AnalyticsEvent::Panel panel;
    AnalyticsPanelCounters counters;
    friend bool operator==(const Panel&, const Panel&) = default;
  };
  struct CLI {
    CLIKey key;
    std::int64_t count = 0;
    friend bool operator==(const CLI&, const CLI&) = default;
  };
  struct Render {
    AnalyticsEvent::Visualization visualization;
    AnalyticsRenderCounters counters;
    friend bool operator==(const Render&, const Render&) = default;
  };
  struct Watch {
    AnalyticsWatchCounters counters;
    friend bool operator==(const Watch&, const Watch&) = default;
  };

  std::variant<CLIUsed, Visualization, Panel, CLI, Render, Watch> sent;
  AnalyticsEvent event;

  friend bool operator==(const AnalyticsPendingSummary&, const AnalyticsPendingSummary&) = default;
};

// Keeps the app's high-frequency interactions as counts in memory and, at each flush, hands a few
// summary events to its sink; single interactions never leave the process. Confined to its own
// queue: everything below runs inside `perform` bodies, one at a time in the order posted. Every
// record operation does nothing while disabled.
class AnalyticsActivityRecorder : public std::enable_shared_from_this<AnalyticsActivityRecorder> {
 public:
  // Hands one summary on and answers, on any thread, whether it was accepted.
  using Sink = std::function<void(const AnalyticsEvent& event, std::function<void(bool accepted)> answer)>;
  struct FlushResult {
    bool ran = false;
    std::int64_t found = 0;
    std::int64_t accepted = 0;
    friend bool operator==(const FlushResult&, const FlushResult&) = default;
  };

  // No sink refuses every summary, so the counts wait for a later flush.
  AnalyticsActivityRecorder(std::shared_ptr<Executor> queue, bool isEnabled, Sink sink = {},
                            std::function<Timestamp()> now = [] { return currentTimestamp(); });

  // Runs `body` on the recorder's queue, after everything posted before it; it keeps the recorder
  // alive until it has run.
  template <class Body>
  void perform(Body body) {
    queue_->post([self = shared_from_this(), body = std::move(body)]() mutable { body(*self); });
  }

  // Switching off discards everything counted (the command line's "sent" mark excepted).
  void setEnabled(bool isEnabled);

  void recordVisualizationOpened(AnalyticsEvent::Visualization visualization, std::int64_t count);
  // Zooms and steps back are navigation too.
  void recordVisualizationZoom(AnalyticsEvent::Visualization visualization, std::int64_t count);
  void recordVisualizationBack(AnalyticsEvent::Visualization visualization, std::int64_t count);
  void recordVisualizationChange(AnalyticsEvent::Visualization visualization);
  void recordPanelOpened(AnalyticsEvent::Panel panel, std::int64_t count);
  void recordPanelSelections(AnalyticsEvent::Panel panel, std::int64_t count);
  void recordScanStarted();
  void recordCompletedAction();
  void recordNavigation();
  void recordLeafSelection();
  // Reported at most once per process.
  void recordCLIUsed();
  void recordCLICommand(AnalyticsEvent::CLICommand command, AnalyticsEvent::CLIOutcome outcome,
                        AnalyticsEvent::DurationBucket duration);
  // Counts one finished redraw in its duration bucket; a negative or NaN time counts as the
  // fastest and not slow.
  void recordRender(AnalyticsEvent::Visualization visualization, double durationSeconds);
  void recordRender(VisualizationKind kind, double durationSeconds) {
    recordRender(analyticsVisualizationOf(kind), durationSeconds);
  }
  // A negative utilisation adds nothing to the total but still counts as a sample.
  void recordWatchSample(double utilizationPercent, std::int64_t batches, std::int64_t events, std::int64_t changes);

  // In the catalogue's order: command-line use, visualisations, panels, command-line outcomes (by
  // key text), renders, Watch.
  std::vector<AnalyticsPendingSummary> pendingSummaries() const;
  void markSent(const AnalyticsPendingSummary& summary);
  // Offers every pending summary to the sink, one after another; records arriving meanwhile are
  // counted, and a second flush meanwhile does not run. `done` (may be empty) runs on the queue.
  void flush(std::function<void(FlushResult)> done = {});

  bool enabled = false;
  Timestamp intervalStartedAt;
  AnalyticsActivitySession session;
  std::map<AnalyticsEvent::Visualization, AnalyticsVisualizationCounters> visualization;
  std::map<AnalyticsEvent::Panel, AnalyticsPanelCounters> panels;
  std::map<CLIKey, std::int64_t> cliCommands;
  bool cliUsedPending = false;
  bool cliUsedSent = false;
  std::map<AnalyticsEvent::Visualization, AnalyticsRenderCounters> renders;
  AnalyticsWatchCounters watch;
  bool flushInProgress = false;

 private:
  struct FlushRun;
  void offerNext(std::shared_ptr<FlushRun> run);

  // Held, not borrowed: viewers, the command-line service and the shutdown work share the
  // recorder, and any of them may outlast whoever made the queue.
  const std::shared_ptr<Executor> queue_;
  const Sink sink_;
  const std::function<Timestamp()> now_;
};

}  // namespace quorrel
