#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Quorrel/coordinator/CoordinatedVolumeActor.h"
#include "Quorrel/layout/FileKindCategory.h"
#include "Quorrel/layout/TreemapLayoutKey.h"
#include "Quorrel/preferences/UIRefreshRate.h"
#include "Quorrel/preferences/VisualizationKind.h"
#include "Quorrel/search/InvestigationFilterStore.h"
#include "Quorrel/storage/StorageCapacityObservation.h"
#include "Quorrel/viewermodel/LatestBackgroundPipeline.h"
#include "Quorrel/viewermodel/ViewerChangeLogEntry.h"
#include "Quorrel/viewermodel/ViewerPipelineRequests.h"
#include "Quorrel/viewermodel/ViewerRecoveryActivity.h"
#include "Quorrel/viewermodel/ViewerScanState.h"
#include "Quorrel/viewermodel/ViewerTask.h"
#include "Quorrel/viewermodel/ViewerVisualizationRequests.h"
#include "Quorrel/viewermodel/WatchVisualizationDiagnostics.h"
#include "Quorrel/viewerwindow/BrowserItemSelection.h"
#include "Quorrel/viewerwindow/InvestigationHistory.h"
#include "Quorrel/viewerwindow/ToastContent.h"
#include "Quorrel/viewerwindow/ViewerFilesystemReader.h"
#include "core/coverage/ScanCoverageSnapshot.h"
#include "core/coverage/ScanRootKind.h"
#include "core/coverage/VolumeCompletenessBindingEvidence.h"
#include "core/coverage/records/ScanProgress.h"
#include "core/index/tree/IndexNode.h"
#include "core/volume/actor/ScanPublishCadence.h"
#include "core/volume/records/IndexUpdate.h"
#include "core/volume/records/VolumeActorScanStatus.h"
#include "core/volume/records/VolumeChangeJournalSnapshot.h"
#include "core/volume/records/VolumePipelineDiagnostics.h"
#include "core/volume/records/VolumePresentationSnapshot.h"
#include "core/volume/records/WatchRecoveryTrigger.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Executor.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/observation/Published.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

class ActionService;
class ViewerViewModel;

// What background work holds instead of the model, so that a closed window's model is freed
// while its work is still in flight; the work's completion then finds nothing and does nothing.
struct WeakViewerViewModelRef {
  std::weak_ptr<ViewerViewModel> value;

  std::shared_ptr<ViewerViewModel> lock() const { return value.lock(); }
};

// The state of one viewer window: the scan root it shows, the tree it adopted from the root's
// volume actor and the scan status, the change log, the pace of redraws and of the actor's
// publications, navigation and the derived results. Main queue only, no locks: every operation
// runs there, and work done elsewhere posts back before it touches a field. Owned by a
// shared_ptr (the window's); tasks, timers and observers reach it through a
// WeakViewerViewModelRef.
//
// Published fields announce on `objectWillChange` before they store, and each has its own
// subscription (the Qt widgets bridge both); plain fields announce nothing.
//
// The tree reaches the model in two halves. The window's forwarding hands each presentation
// snapshot of the actor to applyPresentation / applyPresentationUpdate, which derive at most one
// IndexUpdate per snapshot; the update waits in a one-value buffer until the flush interval has
// passed since the last flush, and the flush then pulls the newest tree from the actor's
// published slot, adopted only when its version is above both the tree shown and every tree a
// rescan discarded, and when it belongs to the snapshots' scan generation.
//
// The request half (the window's layout, aggregation, warm-up and search requests) attaches as a
// companion the model owns, a ViewerVisualizationRequests given to attachRequests(): it lives
// with the window, above this folder, and reads and fills the model's fields through this
// interface. It cannot be member definitions in Quorrel/viewerwindow, which sits below this folder
// (the model uses its records). Its bookkeeping fields and the pipelines are declared here.
class ViewerViewModel : public std::enable_shared_from_this<ViewerViewModel> {
 public:
  using ScanState = ViewerScanState;
  using RecoveryActivity = ViewerRecoveryActivity;
  using ChangeLogEntry = ViewerChangeLogEntry;
  using Duration = Clock::Duration;

  // What the model uses of the app; each must outlive the model.
  struct Services {
    Executor& mainQueue;
    Clock& clock;                            // monotonic: flushes, pacing
    std::shared_ptr<UserDefaults> settings;  // the preference session's store
    NotificationCenter& notifications;       // where the settings announce their changes
    std::function<Timestamp()> currentDate = [] { return Timestamp(std::chrono::system_clock::now()); };
  };

  struct Arguments {
    std::string rootPath;
    std::shared_ptr<CoordinatedVolumeActor> volumeActor;  // none for a saved scan
    std::shared_ptr<ActionService> actionService;         // none for a saved scan
    VisualizationKind activeVisualization = VisualizationKind::treemap;
    std::optional<Duration> flushInterval;  // fixed; none follows the refresh-rate preference
    bool isSnapshotTier = false;
    std::optional<std::string> storageCapacityRootPath;  // none: the root
    std::optional<ScanRootKind> storageScanRootKind;
    std::shared_ptr<InvestigationFilterStore> investigationFilterStore;  // the process's shared store
    std::shared_ptr<ViewerFilesystemReader> viewerFilesystemReader;
  };

  static constexpr Duration lightFlushInterval = std::chrono::milliseconds(100);
  static constexpr std::size_t redrawSampleLimit = 240;
  static constexpr std::string_view volumeNotMonitoredText = "This volume is no longer being monitored.";
  static constexpr std::string_view liveUpdatesUnavailableText = "Live filesystem updates became unavailable.";

  // Installs the settings observers and, when following the refresh rate with an actor, sends
  // the actor its first publication cadence; fetches nothing: the first tree comes with the
  // window's first presentation snapshot.
  static std::shared_ptr<ViewerViewModel> make(Services services, Arguments arguments);
  ~ViewerViewModel();
  ViewerViewModel(const ViewerViewModel&) = delete;
  ViewerViewModel& operator=(const ViewerViewModel&) = delete;

  WeakViewerViewModelRef weakRef() { return {weak_from_this()}; }
  void attachRequests(std::unique_ptr<ViewerVisualizationRequests> requests) { requests_ = std::move(requests); }

  // Ends the model's work and clears its tree and results; the scan status, navigation, change
  // log, toast and observers stay. Calling it again changes nothing more.
  void stop();

  // Scan-data intake.
  void applyPresentation(const VolumePresentationSnapshot& snapshot);
  void applyPresentationUpdate(const VolumePresentationSnapshot& snapshot);
  void applyActorStatus(const VolumeActorScanStatus& status);
  // Pulls the newest tree from the actor's slot, under the floor and generation gates; true when
  // adopted. `keepScanFileCount` leaves the running scan's file count on show.
  bool adoptPublishedSnapshot(bool keepScanFileCount);
  // A saved scan's tree, adopted without any gate.
  void adoptSnapshot(IndexNode root, std::uint64_t version);
  // Fetches a fresh status from the actor in the background.
  void refreshScanCoverage();
  // Back into the scanning state for a new scan: the tree shown is discarded for good.
  void scanStateDidChange();
  // The one update a later snapshot stands for, or none (reads the tree shown and the floor).
  std::optional<IndexUpdate> indexUpdate(const VolumePresentationSnapshot& snapshot, bool stateChanged,
                                         bool snapshotTier) const;
  // The recovery triggers as the status line shows them; none without triggers.
  std::optional<std::string> recoveryTriggerSummary() const;

  // Flushing and the change log.
  void bufferIndexUpdate(IndexUpdate update);
  void scheduleBufferedUpdateFlush();
  void flushBufferedUpdate();
  void scheduleLightFlush();
  void publishBufferedProgress();
  void appendChangeJournal(const VolumeChangeJournalSnapshot& journal);
  void scheduleChangeLogFlush();
  void publishChangeLog();

  // Pacing.
  void applyRefreshRate(UIRefreshRate rate);
  void updateScanPublishCadence();
  Duration scanningPublishInterval() const;
  Duration heavyFlushInterval() const;
  WatchVisualizationDiagnostics watchVisualizationDiagnostics() const;
  void rescheduleFlushForWatchCadence();
  // What the views report after each finished redraw.
  void recordVisualizationRedraw(VisualizationKind kind, double durationSeconds);

  ObjectWillChange objectWillChange;

  // Root, tier and scan status.
  Published<std::string> rootPath;
  Published<bool> isSnapshotTier;
  Published<bool> hasEverEnabledWatch;
  Published<std::optional<std::string>> degradationReason{objectWillChange, std::nullopt};
  Published<std::optional<std::string>> volumeUnavailableReason{objectWillChange, std::nullopt};
  Published<std::optional<Timestamp>> lastScanCompletedAt{objectWillChange, std::nullopt};
  Published<std::optional<ScanProgress>> scanProgress{objectWillChange, std::nullopt};
  Published<ScanState> scanState{objectWillChange, ScanState::scanning};
  Published<std::optional<RecoveryActivity>> recoveryActivity{objectWillChange, std::nullopt};
  Published<std::vector<WatchRecoveryTrigger>> recoveryTriggers{objectWillChange, {}};
  Published<std::optional<ScanProgress>> recoveryProgress{objectWillChange, std::nullopt};
  Published<std::optional<std::string>> scanFailureReason{objectWillChange, std::nullopt};
  Published<std::int64_t> unreadableCount{objectWillChange, 0};

  // Adopted tree and presentation intake.
  Published<std::int64_t> lastUpdateTick{objectWillChange, 0};
  Published<std::optional<IndexNode>> snapshotRoot{objectWillChange, std::nullopt};
  Published<std::uint64_t> snapshotIndexVersion{objectWillChange, 0};
  Published<std::int64_t> snapshotFileCount{objectWillChange, 0};
  Published<std::int64_t> snapshotTotalBytes{objectWillChange, 0};
  std::uint64_t discardedSnapshotVersionFloor = 0;  // versions at or below it are never adopted
  std::int64_t completedSnapshotPullCount = 0;
  std::optional<ViewerTask> scanCoverageRefreshTask;
  std::optional<std::uint64_t> lastPresentationRevision;
  std::optional<std::int64_t> presentationScanGeneration;
  std::optional<std::string> presentationInitialScanState;
  std::optional<std::uint64_t> presentationChangeEpoch;
  std::optional<std::uint64_t> presentationChangeTotalCount;
  std::optional<std::uint64_t> lastPresentationStatusRevision;
  std::optional<VolumeActorScanStatus> lastAdoptedActorStatus;
  VolumePipelineDiagnostics pipelineDiagnostics = VolumePipelineDiagnostics::empty();

  // Flushing and change log.
  std::optional<IndexUpdate> bufferedUpdate;
  std::optional<Clock::TimePoint> lastFlush;
  std::optional<ViewerTask> pendingFlushTask;
  std::optional<ScanProgress> bufferedProgress;
  std::optional<Clock::TimePoint> lastLightFlush;
  std::optional<ViewerTask> pendingLightFlushTask;
  Published<std::vector<ChangeLogEntry>> changeLog{objectWillChange, {}};  // newest batch first
  Published<std::int64_t> changeCount{objectWillChange, 0};
  Published<bool> changeLogHistoryTruncated{objectWillChange, false};
  Duration changeLogInterval{};
  std::int64_t changeLogBufferSize = 0;
  std::vector<ChangeLogEntry> pendingChanges;  // oldest first
  std::optional<std::uint64_t> pendingChangeTotalCount;
  bool pendingChangeHistoryTruncated = false;
  std::optional<Clock::TimePoint> lastChangeFlush;
  std::optional<ViewerTask> pendingChangeFlushTask;

  // Pacing and redraw timing.
  Duration flushInterval{};
  const bool tracksUIRefreshRatePreference;
  std::optional<ViewerTask> scanPublishIntervalUpdateTask;
  std::optional<ScanPublishCadence> requestedScanPublishCadence;
  std::vector<double> postScanVisualizationRedrawDurations;  // seconds, oldest first
  Published<std::optional<double>> lastVisualizationRedrawDuration{objectWillChange, std::nullopt};
  Published<std::optional<VisualizationKind>> lastVisualizationRedrawKind{objectWillChange, std::nullopt};

  // Navigation and selection.
  Published<VisualizationKind> activeVisualization;
  Published<std::string> treemapZoomedPath;
  Published<std::string> sidePaneZoomedPath;
  Published<std::optional<std::string>> selectedNodePath{objectWillChange, std::nullopt};
  Published<std::optional<FileKindCategory>> selectedFileKindCategory{objectWillChange, std::nullopt};
  Published<BrowserItemSelection> itemSelection{objectWillChange, {}};
  Published<bool> canGoBack{objectWillChange, false};
  Published<bool> canGoForward{objectWillChange, false};
  InvestigationHistory investigationHistory;

  // Capacity and free space.
  Published<bool> showFreeSpace;
  Published<bool> showOtherUsedSpace{objectWillChange, true};
  Published<bool> freeSpaceSupported{objectWillChange, false};
  Published<std::int64_t> animatedFreeSpaceBytes{objectWillChange, 0};  // the free-space tile as drawn
  Published<std::optional<std::int64_t>> volumeTotalCapacityBytes{objectWillChange, std::nullopt};
  const std::string storageCapacityRootPath;
  const std::optional<ScanRootKind> storageScanRootKind;
  StorageAccountingScanScope storageScanScope;
  StorageCapacityObservation capacityObservation;
  const std::shared_ptr<ViewerFilesystemReader> viewerFilesystemReader;

  // Completeness and coverage.
  Published<std::optional<ScanCoverageSnapshot>> scanCoverage{objectWillChange, std::nullopt};
  Published<std::optional<VolumeCompletenessBindingEvidence>> completenessBindingEvidence{objectWillChange,
                                                                                          std::nullopt};

  // Search library, mirrored from the shared store.
  const std::shared_ptr<InvestigationFilterStore> investigationFilterStore;
  Published<std::vector<SavedInvestigationFilter>> savedInvestigationFilters;
  Published<std::vector<RecentInvestigationSearch>> recentInvestigationSearches;
  Published<bool> showFileKindStats;

  // File actions and toasts.
  const std::shared_ptr<CoordinatedVolumeActor> volumeActor;
  const std::shared_ptr<ActionService> actionService;
  Published<std::optional<ToastContent>> activeToast{objectWillChange, std::nullopt};

  // One pipeline per kind of derived result, which the request half submits to (the file-kind
  // constituents' comes with its list query).
  LatestBackgroundPipeline<TreemapLayoutKey, PendingLayoutRequest> treemapPipeline;
  LatestBackgroundPipeline<SunburstLayoutKey, SunburstPendingRequest> sunburstPipeline;
  LatestBackgroundPipeline<IcicleLayoutKey, IciclePendingRequest> iciclePipeline;
  LatestBackgroundPipeline<InvestigationPipelineKey, InvestigationPipelineRequest> investigationPipeline;
  LatestBackgroundPipeline<LeaderboardAggregationKey, LeaderboardAggregationRequest> leaderboardPipeline;
  LatestBackgroundPipeline<HeatmapAggregationKey, HeatmapAggregationRequest> heatmapPipeline;
  LatestBackgroundPipeline<FileKindStatsAggregationKey, FileKindStatsAggregationRequest> fileKindStatsPipeline;
  LatestBackgroundPipeline<AgeSizeAnalysisKey, AgeSizeAnalysisRequest> ageSizeAnalysisPipeline;
  LatestBackgroundPipeline<GrowthAggregationKey, GrowthAggregationKey> growthPipeline;

  // What the request half keeps of its requests.
  struct RequestBookkeeping {
    std::optional<TreemapLayoutKey> latestTreemapRequestBaseKey;
    std::optional<std::string> lastDeltaTreemapBaselineRevisionID;
    std::int64_t completedDeltaTreemapAnalysisCount = 0;
    std::int64_t completedTreemapRecursiveLayoutCount = 0;
    std::int64_t completedTreemapInteractionIndexBuildCount = 0;
    std::int64_t completedTreemapRerasterCount = 0;
    std::optional<ViewerTask> visualizationWarmupTask;
    std::map<VisualizationKind, std::uint64_t> visualizationWarmupVersions;  // the version each kind was warmed for
    double lastVisualizationWarmupDuration = 0;
    std::int64_t completedVisualizationWarmupCount = 0;
  };
  RequestBookkeeping requestBookkeeping;

 private:
  ViewerViewModel(Services services, Arguments arguments, Duration flushInterval, bool tracksRefreshRate);

  void installObservers();
  void reloadChangeLogSettings();
  // Runs `step` on the main queue after `wait` of the clock, unless cancelled or the model is gone.
  ViewerTask afterDelay(Duration wait, std::function<void(ViewerViewModel&)> step);

  // Intake (ViewerViewModelIntake.cpp).
  void applyFlushedUpdate(const IndexUpdate& update);
  void adoptInitialSnapshot();
  void discardSnapshotDerivedState();
  // Shows `root` in place of the tree shown; the replaced tree is let go off the main queue.
  void showTree(std::optional<IndexNode> root);
  void refreshVisualizationsForNewTree();

  // Pacing (ViewerViewModelPacing.cpp).
  double publicationFraction() const;
  Duration watchCadence() const;
  void sendNextScanPublishCadence();

  Services services_;
  std::unique_ptr<ViewerVisualizationRequests> requests_;
  // Cadences decided but not yet handed to the actor, each with its task; one delivery at a
  // time, so the actor receives them in the order they were decided.
  std::deque<std::pair<ViewerTask, ScanPublishCadence>> cadenceDeliveries_;
  bool cadenceDeliveryInFlight_ = false;
  std::vector<NotificationObserverToken> observers_;
  std::vector<ObservationToken> libraryObservations_;
};

}  // namespace quorrel
