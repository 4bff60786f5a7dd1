/*
 * Turns what happens in one viewer window into usage analytics: single events and running activity
 * counts, both handed to the chains that attachAnalytics sets up. Until then each recording is
 * dropped silently, so callers need no check. The scan methods share a start time and a mark of
 * the last terminal state recorded, which a rescan renews so that its own end is reported too.
 */
#include <chrono>
#include <utility>

#include "Quorrel/viewermodel/ViewerViewModel.h"

namespace quorrel {

void ViewerViewModel::attachAnalytics(AnalyticsAttachment attachment) {
  // The chains must exist before the recordings below, which would otherwise be dropped.
  analyticsChains.emplace(services_.mainQueue, std::move(attachment.controller), std::move(attachment.activity));
  analyticsScanTier = attachment.tier;
  analyticsFileSystem = attachment.fileSystem;
  analyticsTarget = attachment.target;
  // Attachment stands in for the scan's start, from which the duration is measured when there is
  // no progress report.
  analyticsScanStartedAt = services_.currentDate();
  // The kind is read now and captured by value, so the count goes to the view open at this moment,
  // whenever the update runs.
  recordAnalyticsActivity([opened = analyticsVisualizationOf(*activeVisualization)](AnalyticsActivityRecorder& recorder) {
    recorder.recordVisualizationOpened(opened, 1);
  });
  if (*showFileKindStats) {
    recordAnalyticsActivity([](AnalyticsActivityRecorder& recorder) {
      recorder.recordPanelOpened(AnalyticsEvent::Panel::fileKinds, 1);
    });
  }
}

void ViewerViewModel::recordAnalyticsActivity(std::function<void(AnalyticsActivityRecorder&)> update) {
  if (analyticsChains) {
    analyticsChains->recordActivity(std::move(update));
  }
}

void ViewerViewModel::recordAnalyticsEvent(AnalyticsEvent event) {
  if (analyticsChains) {
    analyticsChains->recordEvent(std::move(event));
  }
}

void ViewerViewModel::recordVisualizationAnalyticsActivity() {
  recordAnalyticsActivity([](AnalyticsActivityRecorder& recorder) {
    recorder.recordPanelSelections(AnalyticsEvent::Panel::changeLog, 1);
  });
}

void ViewerViewModel::recordActionAnalytics(AnalyticsEvent::ActionCategory action, AnalyticsEvent::Outcome outcome,
                                            AnalyticsEvent::StableErrorCategory error) {
  recordAnalyticsEvent({AnalyticsEvent::ActionOutcome{action, outcome, error}});
  // A failed action counts as completed; one the user cancelled does not.
  if (outcome != AnalyticsEvent::Outcome::cancelled) {
    recordAnalyticsActivity([](AnalyticsActivityRecorder& recorder) { recorder.recordCompletedAction(); });
  }
}

// Records a scan's end once per state: a repeat of the same state is ignored, while aborted
// followed by complete gives two events.
void ViewerViewModel::recordScanTerminalAnalytics(AnalyticsEvent::ScanOutcome outcome, ScanState state) {
  // Without a controller nothing is marked, so a later terminal update can still be recorded.
  if (!analyticsChains || !analyticsChains->hasController() || analyticsTerminalStateRecorded == state) {
    return;
  }
  analyticsTerminalStateRecorded = state;
  double seconds = 0;
  std::int64_t files = 0;
  std::int64_t content = 0;
  std::int64_t unreadable = 0;
  std::int64_t excluded = 0;
  if (const std::optional<ScanProgress>& progress = *scanProgress) {
    seconds = progress->elapsed;
    files = progress->filesSeen;
    content = progress->bytesSeen;
    unreadable = progress->unreadableCount;
    excluded = progress->excludedCount;
    // The last progress report precedes the end of the walk (a short scan may report none past its
    // start), so a completed scan's files and bytes are those of its finished tree.
    if (state == ScanState::complete && snapshotRoot->has_value()) {
      // With 0 files in the last report and 1,200 in the tree, 1,200 is used; time, unreadable and
      // excluded keep the report's values.
      files = *snapshotFileCount;
      content = *snapshotTotalBytes;
    }
  } else {
    // No progress report: the time comes from the wall clock, the counts from the model's own
    // fields, and excluded stays 0.
    if (analyticsScanStartedAt) {
      seconds = std::chrono::duration<double>(services_.currentDate() - *analyticsScanStartedAt).count();
    }
    files = *snapshotFileCount;
    content = *snapshotTotalBytes;
    unreadable = *unreadableCount;
  }
  recordAnalyticsEvent({AnalyticsEvent::ScanFinished{outcome, AnalyticsEvent::durationBucket(seconds),
                                                     AnalyticsEvent::countBucket(files),
                                                     AnalyticsEvent::sizeBucket(content),
                                                     AnalyticsEvent::countBucket(unreadable),
                                                     AnalyticsEvent::countBucket(excluded)}});
}

void ViewerViewModel::recordRescanStartedAnalytics(AnalyticsEvent::ScanSource source) {
  if (!analyticsScanTier || !analyticsFileSystem || !analyticsTarget) {
    return;
  }
  analyticsScanStartedAt = services_.currentDate();
  // Without this, a rescan that completes after a completed scan would pass for a repeat and go
  // unrecorded.
  analyticsTerminalStateRecorded.reset();
  recordAnalyticsEvent({AnalyticsEvent::ScanStarted{source, *analyticsTarget, *analyticsScanTier, *analyticsFileSystem}});
  recordAnalyticsActivity([](AnalyticsActivityRecorder& recorder) { recorder.recordScanStarted(); });
}

}  // namespace quorrel
