/*
 * Turns one viewer's scan ends, rescans, file actions and view activity into analytics events and
 * counters. Everything goes through the chains that attach creates; before that, reports are
 * dropped and not kept for later. The start time and the recorded terminal state belong to the
 * scan being shown, and a restart resets both.
 */
#include "Quorrel/viewer/model/ViewerAnalytics.h"

#include <chrono>
#include <utility>

namespace quorrel {

ViewerAnalytics::ViewerAnalytics(Executor& mainQueue, std::function<Timestamp()> currentDate)
    : mainQueue_(mainQueue), currentDate_(std::move(currentDate)) {}

void ViewerAnalytics::attach(Attachment attachment) {
  // A second attach replaces the chains. Events queued in the earlier ones still go to the earlier
  // controller, because the chain keeps itself alive while a delivery is open.
  chains_.emplace(mainQueue_, std::move(attachment.controller), std::move(attachment.activity));
  scanTier_ = attachment.tier;
  fileSystem_ = attachment.fileSystem;
  target_ = attachment.target;
  scanStartedAt_ = currentDate_();
}

void ViewerAnalytics::recordActivity(std::function<void(AnalyticsActivityRecorder&)> update) {
  if (chains_) {
    chains_->recordActivity(std::move(update));
  }
}

void ViewerAnalytics::recordEvent(AnalyticsEvent event) {
  if (chains_) {
    chains_->recordEvent(std::move(event));
  }
}

void ViewerAnalytics::recordChangeLogSelection() {
  recordActivity(
      [](AnalyticsActivityRecorder& recorder) { recorder.recordPanelSelections(AnalyticsEvent::Panel::changeLog, 1); });
}

void ViewerAnalytics::recordAction(AnalyticsEvent::ActionCategory action, AnalyticsEvent::Outcome outcome,
                                   AnalyticsEvent::StableErrorCategory error) {
  recordEvent({AnalyticsEvent::ActionOutcome{action, outcome, error}});
  // A failed action counts as completed; one the user cancelled does not.
  if (outcome != AnalyticsEvent::Outcome::cancelled) {
    recordActivity([](AnalyticsActivityRecorder& recorder) { recorder.recordCompletedAction(); });
  }
}

void ViewerAnalytics::recordScanFinished(AnalyticsEvent::ScanOutcome outcome, ViewerScanState state,
                                         const std::optional<ScanProgress>& progress, const TreeFigures& tree) {
  // Without a controller nothing is marked, so a later terminal update can still be recorded.
  if (!chains_ || !chains_->hasController() || terminalStateRecorded_ == state) {
    return;
  }
  terminalStateRecorded_ = state;
  double seconds = 0;
  std::int64_t files = 0;
  std::int64_t content = 0;
  std::int64_t unreadable = 0;
  std::int64_t excluded = 0;
  if (progress) {
    seconds = progress->elapsed;
    files = progress->filesSeen;
    content = progress->bytesSeen;
    unreadable = progress->unreadableCount;
    excluded = progress->excludedCount;
    // The last progress report precedes the end of the walk (a short scan may report none past its
    // start), so a completed scan's files and bytes are those of its finished tree.
    if (state == ViewerScanState::complete && tree.hasTree) {
      files = tree.fileCount;
      content = tree.totalBytes;
    }
  } else {
    // Without a progress report the time comes from the injected date source: started at 10 s and
    // ended at 14 s gives 4 s. The excluded count stays 0, since the tree figures carry none.
    if (scanStartedAt_) {
      seconds = std::chrono::duration<double>(currentDate_() - *scanStartedAt_).count();
    }
    files = tree.fileCount;
    content = tree.totalBytes;
    unreadable = tree.unreadableCount;
  }
  recordEvent(
      {AnalyticsEvent::ScanFinished{outcome, AnalyticsEvent::durationBucket(seconds),
                                    AnalyticsEvent::countBucket(files), AnalyticsEvent::sizeBucket(content),
                                    AnalyticsEvent::countBucket(unreadable), AnalyticsEvent::countBucket(excluded)}});
}

void ViewerAnalytics::scanDidRestart() {
  terminalStateRecorded_.reset();
  scanStartedAt_ = currentDate_();
}

void ViewerAnalytics::recordRescanStarted(AnalyticsEvent::ScanSource source) {
  // The three values are set together by attach, so a rescan before it returns here and leaves the
  // start time untouched.
  if (!scanTier_ || !fileSystem_ || !target_) {
    return;
  }
  // Clears the recorded state first, so that this scan's end is reported even when it ends like
  // the previous one.
  scanDidRestart();
  recordEvent({AnalyticsEvent::ScanStarted{source, *target_, *scanTier_, *fileSystem_}});
  recordActivity([](AnalyticsActivityRecorder& recorder) { recorder.recordScanStarted(); });
}

}  // namespace quorrel
