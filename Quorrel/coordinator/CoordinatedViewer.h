#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/duplicates/DuplicateAnalysisViewer.h"
#include "Quorrel/analytics/AnalyticsAttachment.h"
#include "Quorrel/analytics/AnalyticsEvent.h"
#include "Quorrel/coordinator/CoordinatedVolumeActor.h"
#include "Quorrel/coordinator/ViewerWindowHosting.h"
#include "Quorrel/coverageviews/PrimaryVisualizationCompleteness.h"
#include "Quorrel/viewer/window/AccessWaitTracker.h"
#include "core/cliprotocol/QuorrelCLIViewerPublicationState.h"
#include "core/cliprotocol/QuorrelCLIVisualizationDiagnostics.h"
#include "core/volume/records/VolumeActorScanStatus.h"
#include "core/coverage/ScanCoverageSnapshot.h"
#include "core/coverage/records/ScanProgress.h"
#include "core/volume/records/VolumePipelineDiagnostics.h"
#include "platform/dispatch/Clock.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// The scan state a viewer's model shows, as the coordinator reads it to describe the root.
struct CoordinatedViewerScanState {
  enum class Phase { scanning, aborted, complete };
  enum class Recovery { full, targeted };

  std::string rootPath;
  Phase phase = Phase::scanning;
  std::optional<Recovery> recoveryActivity;
  std::optional<ScanProgress> scanProgress;
  std::optional<ScanProgress> recoveryProgress;
  bool isSnapshotTier = false;
  std::vector<WatchRecoveryTrigger> recoveryTriggers;
  std::optional<std::string> scanFailureReason;
  std::uint64_t snapshotIndexVersion = 0;
  std::optional<ScanCoverageSnapshot> scanCoverage;
};

using CoordinatedViewerAnalytics = AnalyticsAttachment;

// What the app asks of a viewer's rescans: whether a full or targeted rescan may start (the
// answer may come later: the user may be asked), and how a targeted request ended.
struct ViewerScanCrashLoopHooks {
  using Answer = std::move_only_function<void(bool proceed)>;
  std::function<void(AnalyticsEvent::ScanSource, Answer)> willRestartScan;
  std::function<void(const std::vector<std::string>& paths, AnalyticsEvent::ScanSource, Answer)> willBeginTargetedScan;
  std::function<void(VolumeTargetedRescanOutcome)> didFinishTargetedScan;
};

// What the coordinator needs of one open viewer window: its volume actor, its model's scan
// state and diagnostics, a visualisation publication to wait for, and its window, which the
// coordinator shows, closes and hands between roots. Told apart by object identity. Main queue
// only.
class CoordinatedViewer : public ViewerWindowHosting {
 public:
  struct Publication {
    QuorrelCLIViewerPublicationState state = QuorrelCLIViewerPublicationState::unavailable;
    std::optional<std::string> message;
  };

  ~CoordinatedViewer() override;

  // The canonical root path the window shows.
  virtual std::string rootPath() const = 0;
  // Zooms the model back out to the root.
  virtual void navigateToRoot() = 0;
  virtual std::shared_ptr<CoordinatedVolumeActor> volumeActor() const = 0;
  virtual CoordinatedViewerScanState scanState() const = 0;
  // The completeness chip of the model's active visualisation; none once the model is gone.
  virtual std::optional<PrimaryVisualizationCompleteness> primaryCompleteness() = 0;
  virtual QuorrelCLIVisualizationDiagnostics cliViewerDiagnostics(
      Timestamp capturedAt, std::optional<QuorrelCLIViewerPublicationState> publicationState,
      std::optional<std::string> publicationMessage) const = 0;
  // The presentation revision of the model's pipeline activity.
  virtual std::uint64_t presentationRevision() const = 0;
  // Shows visualisation `kind` (0 treemap to 5 growth) and answers, on the main queue, once its
  // publication settled, turned out unavailable or unsupported, or `timeout` passed.
  virtual void waitForCLIVisualizationPublication(int kind, Clock::Duration timeout,
                                                  std::move_only_function<void(Publication)> reply) = 0;
  virtual std::optional<VolumePipelineDiagnostics> pipelineDiagnostics() const = 0;
  virtual void setPipelineDiagnostics(VolumePipelineDiagnostics diagnostics) = 0;
  virtual void applyActorStatus(const VolumeActorScanStatus& status) = 0;
  // Replaces the model's rescan hooks.
  virtual void installScanCrashLoopHooks(ViewerScanCrashLoopHooks hooks) = 0;
  // Hands the model the app's analytics once, as the viewer opens.
  virtual void attachAnalytics(CoordinatedViewerAnalytics analytics) = 0;
  // Lets the model mirror the app's wait for access to a protected location.
  virtual void observeAccessWaitTracker(const AccessWaitTracker& tracker) = 0;
  // The model as a duplicates window follows it; none once the model is gone.
  virtual std::shared_ptr<DuplicateAnalysisViewer> duplicateAnalysisViewer() const { return nullptr; }
  // Restarts the whole scan through the model, which asks its restart hook; answers whether it did.
  virtual void restartScan(AnalyticsEvent::ScanSource source, std::move_only_function<void(bool started)> started) = 0;
};

}  // namespace quorrel
