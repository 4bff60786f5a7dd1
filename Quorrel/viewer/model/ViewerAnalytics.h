#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "Quorrel/analytics/AnalyticsActivityRecorder.h"
#include "Quorrel/analytics/AnalyticsAttachment.h"
#include "Quorrel/analytics/AnalyticsEvent.h"
#include "Quorrel/viewer/model/ViewerAnalyticsChains.h"
#include "Quorrel/viewer/model/ViewerScanState.h"
#include "core/coverage/records/ScanProgress.h"
#include "platform/dispatch/Executor.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// What one viewer reports of its use: nothing until the app attaches analytics, then its scans'
// starts and ends, its file actions and the activity the views count. Main queue only.
class ViewerAnalytics {
 public:
  using Attachment = AnalyticsAttachment;
  // The figures of the tree shown when a scan ends.
  struct TreeFigures {
    bool hasTree = false;
    std::int64_t fileCount = 0;
    std::int64_t totalBytes = 0;
    std::int64_t unreadableCount = 0;
  };

  ViewerAnalytics(Executor& mainQueue, std::function<Timestamp()> currentDate);

  // The scan shown counts as started now.
  void attach(Attachment attachment);
  void recordActivity(std::function<void(AnalyticsActivityRecorder&)> update);
  void recordEvent(AnalyticsEvent event);
  void recordAction(AnalyticsEvent::ActionCategory action, AnalyticsEvent::Outcome outcome,
                    AnalyticsEvent::StableErrorCategory error);
  // Once per terminal state of a scan, from its last progress report or, without one, the tree.
  void recordScanFinished(AnalyticsEvent::ScanOutcome outcome, ViewerScanState state,
                          const std::optional<ScanProgress>& progress, const TreeFigures& tree);
  void recordRescanStarted(AnalyticsEvent::ScanSource source);
  // A new scan began: its end may be recorded again, timed from now.
  void scanDidRestart();
  // One pick in the change log window of an item the tree still holds.
  void recordChangeLogSelection();

 private:
  Executor& mainQueue_;
  const std::function<Timestamp()> currentDate_;
  std::optional<ViewerAnalyticsChains> chains_;
  std::optional<AnalyticsEvent::ScanTier> scanTier_;
  std::optional<AnalyticsEvent::FileSystemFamily> fileSystem_;
  std::optional<AnalyticsEvent::ScanTarget> target_;
  std::optional<Timestamp> scanStartedAt_;
  std::optional<ViewerScanState> terminalStateRecorded_;
};

}  // namespace quorrel
