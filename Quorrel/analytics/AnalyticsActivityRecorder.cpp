/*
 * Adds interactions up in memory and turns the non-zero counters into summary events on request. A
 * flush takes one snapshot of those summaries and offers them to the sink one at a time, each
 * answer being posted back to the recorder's queue before the next offer. An accepted summary has
 * its snapshot counts subtracted from the live counters, and a refused one leaves them as they are
 * for a later flush. The counters have no lock: they rely on everything running on that one queue.
 */
#include "Quorrel/analytics/AnalyticsActivityRecorder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/format/RawValueEnum.h"

namespace quorrel {
namespace {

// The position matters: analyticsVisualizationOf() uses the value of a VisualizationKind as the
// index into this array. Reordering it changes that mapping as well as the order in which
// visualisation and render summaries are listed.
constexpr std::array activityVisualizationOrder{
    AnalyticsEvent::Visualization::treemap, AnalyticsEvent::Visualization::sunburst,
    AnalyticsEvent::Visualization::largestFiles, AnalyticsEvent::Visualization::columns,
    AnalyticsEvent::Visualization::heatmap, AnalyticsEvent::Visualization::growth};
// Must run from fastest to slowest, because percentile() adds the buckets up in this order.
// markSent() also walks it, so a bucket left out here would never be taken off.
constexpr std::array activityRenderBucketOrder{
    AnalyticsEvent::RenderDurationBucket::underFourMilliseconds,
    AnalyticsEvent::RenderDurationBucket::underEightMilliseconds,
    AnalyticsEvent::RenderDurationBucket::underSixteenMilliseconds,
    AnalyticsEvent::RenderDurationBucket::underThirtyThreeMilliseconds,
    AnalyticsEvent::RenderDurationBucket::underOneHundredMilliseconds,
    AnalyticsEvent::RenderDurationBucket::slower};

// What is left of `current` once `sent` went out; never below zero.
std::int64_t activityRemainder(std::int64_t current, std::int64_t sent) {
  // With 7 counted and 5 sent, 2 remain. Switching the recorder off during a flush can clear a
  // counter before the answer arrives; 0 - 5 then stays at 0.
  return std::max<std::int64_t>(0, current - sent);  // both are counts, never negative
}

// Sort key for the command-line summaries: it orders them by the raw value texts, not by the order
// of the enumerators.
std::string activityCLIKeyText(const CLIKey& key) {
  return std::string(rawValue(key.command)) + "|" + std::string(rawValue(key.outcome)) + "|" +
         std::string(rawValue(key.duration));
}

AnalyticsEvent::UtilizationBucket activityUtilizationBucket(const AnalyticsWatchCounters& watch) {
  // Without samples there is no mean to take, and the division below would be 0 / 0.
  if (watch.utilizationSampleCount == 0) {
    return AnalyticsEvent::UtilizationBucket::underOnePercent;
  }
  // The bucket is chosen from the mean: a total of 6 over 3 samples is looked up as 2 percent.
  return AnalyticsEvent::utilizationBucket(watch.utilizationTotal / static_cast<double>(watch.utilizationSampleCount));
}

}  // namespace

void addActivityCount(std::int64_t& counter, std::int64_t count) {
  if (count <= 0) {
    return;
  }
  // Compares against the room that is left instead of adding first, since signed overflow is
  // undefined. A counter 3 below the maximum that gets 5 more ends at the maximum.
  counter = counter > std::numeric_limits<std::int64_t>::max() - count ? std::numeric_limits<std::int64_t>::max()
                                                                       : counter + count;
}

AnalyticsEvent::Visualization analyticsVisualizationOf(VisualizationKind kind) {
  return activityVisualizationOrder[static_cast<std::size_t>(kind)];
}

AnalyticsEvent::RenderDurationBucket AnalyticsRenderCounters::percentile(double fraction) const {
  // Nearest rank, counted from 1: of 10 renders, 0.5 gives rank 5 and 0.95 gives ceil(9.5) = 10.
  // The lower bound of 1 keeps a fraction of 0 from matching an empty first bucket.
  const auto rank = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(fraction * static_cast<double>(count))));
  std::int64_t sum = 0;
  for (const auto bucket : activityRenderBucketOrder) {
    if (const auto found = buckets.find(bucket); found != buckets.end()) {
      addActivityCount(sum, found->second);
    }
    // With 4, 3 and 3 renders in the first three buckets the sums are 4, 7 and 10, so rank 5 falls
    // in the second and rank 10 in the third.
    if (sum >= rank) {
      return bucket;
    }
  }
  return AnalyticsEvent::RenderDurationBucket::slower;
}

// The state of one flush, shared by the answers that drive it. `summaries` stays fixed for the
// whole run, and `next` is the index of the one on offer.
struct AnalyticsActivityRecorder::FlushRun {
  std::vector<AnalyticsPendingSummary> summaries;
  std::size_t next = 0;
  std::int64_t accepted = 0;
  std::function<void(FlushResult)> done;
};

AnalyticsActivityRecorder::AnalyticsActivityRecorder(std::shared_ptr<Executor> queue, bool isEnabled, Sink sink,
                                                     std::function<Timestamp()> now)
    : enabled(isEnabled), queue_(std::move(queue)), sink_(std::move(sink)), now_(std::move(now)) {
  intervalStartedAt = now_();
}

// A flush under way is not stopped: it goes on with its own snapshot, and `flushInProgress` stays
// set until it ends. Switching on keeps existing counts, and either way the interval starts anew.
void AnalyticsActivityRecorder::setEnabled(bool isEnabled) {
  enabled = isEnabled;
  if (!isEnabled) {
    session = {};
    visualization.clear();
    panels.clear();
    cliCommands.clear();
    renders.clear();
    cliUsedPending = false;
    watch = {};
  }
  intervalStartedAt = now_();
}

void AnalyticsActivityRecorder::recordVisualizationOpened(AnalyticsEvent::Visualization kind, std::int64_t count) {
  if (enabled) {
    addActivityCount(visualization[kind].opened, count);
  }
}

void AnalyticsActivityRecorder::recordVisualizationZoom(AnalyticsEvent::Visualization kind, std::int64_t count) {
  if (enabled) {
    addActivityCount(session.navigation, count);
    addActivityCount(visualization[kind].zoom, count);
  }
}

void AnalyticsActivityRecorder::recordVisualizationBack(AnalyticsEvent::Visualization kind, std::int64_t count) {
  if (enabled) {
    addActivityCount(session.navigation, count);
    addActivityCount(visualization[kind].back, count);
  }
}

void AnalyticsActivityRecorder::recordVisualizationChange(AnalyticsEvent::Visualization kind) {
  if (enabled) {
    addActivityCount(session.visualizationChanges);
    // A change also counts as one opening of the visualisation switched to.
    recordVisualizationOpened(kind, 1);
  }
}

void AnalyticsActivityRecorder::recordPanelOpened(AnalyticsEvent::Panel panel, std::int64_t count) {
  if (enabled) {
    addActivityCount(panels[panel].opened, count);
  }
}

void AnalyticsActivityRecorder::recordPanelSelections(AnalyticsEvent::Panel panel, std::int64_t count) {
  if (enabled) {
    addActivityCount(panels[panel].selections, count);
  }
}

void AnalyticsActivityRecorder::recordScanStarted() {
  if (enabled) {
    addActivityCount(session.scansStarted);
  }
}

void AnalyticsActivityRecorder::recordCompletedAction() {
  if (enabled) {
    addActivityCount(session.completedActions);
  }
}

void AnalyticsActivityRecorder::recordNavigation() {
  if (enabled) {
    addActivityCount(session.navigation);
  }
}

void AnalyticsActivityRecorder::recordLeafSelection() {
  if (enabled) {
    addActivityCount(session.leafSelections);
  }
}

void AnalyticsActivityRecorder::recordCLIUsed() {
  // `cliUsedSent` outlives setEnabled(false), so switching off and on again does not bring a
  // second report.
  if (enabled && !cliUsedSent) {
    cliUsedPending = true;
  }
}

void AnalyticsActivityRecorder::recordCLICommand(AnalyticsEvent::CLICommand command, AnalyticsEvent::CLIOutcome outcome,
                                                 AnalyticsEvent::DurationBucket duration) {
  if (enabled) {
    addActivityCount(cliCommands[{command, outcome, duration}]);
  }
}

void AnalyticsActivityRecorder::recordRender(AnalyticsEvent::Visualization kind, double durationSeconds) {
  if (!enabled) {
    return;
  }
  AnalyticsRenderCounters& counters = renders[kind];
  addActivityCount(counters.buckets[AnalyticsEvent::renderDurationBucket(durationSeconds)]);
  // Goes up together with the bucket, because percentile() takes its rank from `count` but
  // searches for it in the buckets.
  addActivityCount(counters.count);
  if (AnalyticsEvent::isSlowRender(durationSeconds)) {
    addActivityCount(counters.slowCount);
  }
}

void AnalyticsActivityRecorder::recordWatchSample(double utilizationPercent, std::int64_t batches,
                                                  std::int64_t events, std::int64_t changes) {
  if (!enabled) {
    return;
  }
  addActivityCount(watch.batches, batches);
  addActivityCount(watch.events, events);
  addActivityCount(watch.changes, changes);
  // NaN fails this test too; once added it would make the total NaN for good. Samples of 4, -1 and
  // 6 give a total of 10 over 3 samples.
  if (utilizationPercent >= 0) {
    watch.utilizationTotal += utilizationPercent;
  }
  addActivityCount(watch.utilizationSampleCount);
}

// Only reads the counters. Until markSent() takes a summary's counts off, the next call lists them
// again, together with whatever was added since.
std::vector<AnalyticsPendingSummary> AnalyticsActivityRecorder::pendingSummaries() const {
  using Summary = AnalyticsPendingSummary;
  std::vector<Summary> list;
  if (cliUsedPending) {
    list.push_back({Summary::CLIUsed{}, {AnalyticsEvent::CLIUsed{}}});
  }
  for (const auto kind : activityVisualizationOrder) {
    // An entry's presence is not enough: markSent() lowers counters without erasing the entry, so
    // one that was fully sent stays in the map with zeros.
    if (const auto found = visualization.find(kind);
        found != visualization.end() && (found->second.opened > 0 || found->second.zoom > 0 || found->second.back > 0)) {
      const AnalyticsVisualizationCounters& c = found->second;
      list.push_back({Summary::Visualization{kind, c}, {AnalyticsEvent::VisualizationSummary{kind, c.opened, c.zoom, c.back}}});
    }
  }
  for (const auto panel : {AnalyticsEvent::Panel::fileKinds, AnalyticsEvent::Panel::changeLog}) {
    if (const auto found = panels.find(panel);
        found != panels.end() && (found->second.opened > 0 || found->second.selections > 0)) {
      const AnalyticsPanelCounters& c = found->second;
      list.push_back({Summary::Panel{panel, c}, {AnalyticsEvent::PanelSummary{panel, c.opened, c.selections}}});
    }
  }
  // The map is ordered by enumerator values, so the non-zero entries are copied out and sorted by
  // text.
  std::vector<std::pair<CLIKey, std::int64_t>> commands;
  std::ranges::copy_if(cliCommands, std::back_inserter(commands), [](const auto& entry) { return entry.second > 0; });
  std::ranges::sort(commands, {}, [](const auto& entry) { return activityCLIKeyText(entry.first); });
  for (const auto& [key, count] : commands) {
    list.push_back({Summary::CLI{key, count},
                    {AnalyticsEvent::CLICommandOutcome{key.command, key.outcome, key.duration, count}}});
  }
  for (const auto kind : activityVisualizationOrder) {
    if (const auto found = renders.find(kind); found != renders.end() && found->second.count > 0) {
      const AnalyticsRenderCounters& c = found->second;
      list.push_back({Summary::Render{kind, c},
                      {AnalyticsEvent::RenderSummary{kind, c.count, c.percentile(0.5), c.percentile(0.95), c.slowCount}}});
    }
  }
  if (watch.batches > 0 || watch.events > 0 || watch.changes > 0 || watch.utilizationSampleCount > 0) {
    list.push_back({Summary::Watch{watch}, {AnalyticsEvent::WatchSummary{activityUtilizationBucket(watch), watch.batches,
                                                                          watch.events, watch.changes}}});
  }
  return list;
}

// Subtracts the snapshot instead of resetting, so with 5 sent and 3 more recorded before the
// answer, 3 stay pending. The lookups with [] recreate an entry that setEnabled(false) removed in
// between, which then stays at zero.
void AnalyticsActivityRecorder::markSent(const AnalyticsPendingSummary& summary) {
  using Summary = AnalyticsPendingSummary;
  auto takeOff = [](std::int64_t& counter, std::int64_t sent) { counter = activityRemainder(counter, sent); };
  if (std::holds_alternative<Summary::CLIUsed>(summary.sent)) {
    cliUsedPending = false;
    cliUsedSent = true;
  } else if (const auto* shown = std::get_if<Summary::Visualization>(&summary.sent)) {
    AnalyticsVisualizationCounters& c = visualization[shown->visualization];
    takeOff(c.opened, shown->counters.opened);
    takeOff(c.zoom, shown->counters.zoom);
    takeOff(c.back, shown->counters.back);
  } else if (const auto* opened = std::get_if<Summary::Panel>(&summary.sent)) {
    AnalyticsPanelCounters& c = panels[opened->panel];
    takeOff(c.opened, opened->counters.opened);
    takeOff(c.selections, opened->counters.selections);
  } else if (const auto* cli = std::get_if<Summary::CLI>(&summary.sent)) {
    takeOff(cliCommands[cli->key], cli->count);
  } else if (const auto* drawn = std::get_if<Summary::Render>(&summary.sent)) {
    AnalyticsRenderCounters& c = renders[drawn->visualization];
    for (const auto bucket : activityRenderBucketOrder) {
      const auto was = drawn->counters.buckets.find(bucket);
      // A bucket absent from the snapshot takes nothing off, even if renders have landed in it
      // since. Buckets and `count` have to shrink by the same snapshot, or later percentiles would
      // be ranked wrongly.
      takeOff(c.buckets[bucket], was == drawn->counters.buckets.end() ? 0 : was->second);
    }
    takeOff(c.count, drawn->counters.count);
    takeOff(c.slowCount, drawn->counters.slowCount);
  } else if (const auto* watched = std::get_if<Summary::Watch>(&summary.sent)) {
    takeOff(watch.batches, watched->counters.batches);
    takeOff(watch.events, watched->counters.events);
    takeOff(watch.changes, watched->counters.changes);
    takeOff(watch.utilizationSampleCount, watched->counters.utilizationSampleCount);
    // Goes down along with the sample count, so the next mean covers just the newer samples: 10
    // over 3 sent, then one sample of 5, leaves 5 over 1. The floor also absorbs rounding that
    // would end slightly below zero.
    watch.utilizationTotal = std::max(0.0, watch.utilizationTotal - watched->counters.utilizationTotal);
  }
}

void AnalyticsActivityRecorder::flush(std::function<void(FlushResult)> done) {
  if (!enabled || flushInProgress) {
    if (done) {
      // Answers at once with `ran` false, which tells this case from a flush that ran and found
      // nothing.
      done({});
    }
    return;
  }
  flushInProgress = true;
  auto run = std::make_shared<FlushRun>();
  // Taken once per flush: what is recorded from here on waits for the next one.
  run->summaries = pendingSummaries();
  run->done = std::move(done);
  offerNext(std::move(run));
}

void AnalyticsActivityRecorder::offerNext(std::shared_ptr<FlushRun> run) {
  // Without a sink the run ends here at once, reporting what it found with none accepted.
  if (run->next == run->summaries.size() || !sink_) {
    // Cleared before `done` runs, so that `done` can start another flush.
    flushInProgress = false;
    if (run->done) {
      run->done({true, std::ssize(run->summaries), run->accepted});
    }
    return;
  }
  // Refers into the run's own list, which `run` keeps alive during the sink call.
  const AnalyticsEvent& event = run->summaries[run->next].event;
  // The answer comes back to the queue, where records that arrived meanwhile have been counted.
  sink_(event, [self = shared_from_this(), run](bool accepted) {
    // The sink has to answer each event exactly once: the next offer is made only from here, and
    // `flushInProgress` stays set until the last answer.
    self->perform([run, accepted](AnalyticsActivityRecorder& recorder) {
      if (accepted) {
        recorder.markSent(run->summaries[run->next]);
        ++run->accepted;
      }
      // Moves on after a refusal too, so one refused summary does not hold up the rest: 5
      // summaries with one refused end as found 5, accepted 4.
      ++run->next;
      recorder.offerNext(run);
    });
  });
}

}  // namespace quorrel
