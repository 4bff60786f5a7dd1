#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <locale>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <stop_token>
#include <utility>
#include <variant>
#include <vector>

#include "Quorrel/analytics/AnalyticsEvent.h"
#include "Quorrel/coordinator/CoordinatedVolumeActor.h"
#include "Quorrel/coverageviews/PrimaryVisualizationCompleteness.h"
#include "Quorrel/coverageviews/ScanCoveragePresentation.h"
#include "Quorrel/coverageviews/SecondaryCompletenessStatus.h"
#include "Quorrel/diagnostics/DiagnosticsEventLog.h"
#include "Quorrel/layout/FileKindCategory.h"
#include "Quorrel/layout/TreemapLayoutKey.h"
#include "Quorrel/preferences/UIRefreshRate.h"
#include "Quorrel/preferences/VisualizationKind.h"
#include "Quorrel/savedscans/BaselineStore.h"
#include "Quorrel/savedscans/GrowthBaseline.h"
#include "Quorrel/savedscans/GrowthBaselineLoader.h"
#include "Quorrel/savedscans/SavedScanWorkflowError.h"
#include "Quorrel/search/FileKindStats.h"
#include "Quorrel/search/InvestigationFilterDraft.h"
#include "Quorrel/search/InvestigationFilterStore.h"
#include "Quorrel/search/InvestigationPresentationState.h"
#include "Quorrel/search/InvestigationQuickFilter.h"
#include "Quorrel/storage/StorageCapacityObservation.h"
#include "Quorrel/viewer/model/FileKindConstituentChoices.h"
#include "Quorrel/viewer/model/InvestigationContextPaths.h"
#include "Quorrel/growth/GrowthTabModel.h"
#include "Quorrel/viewer/model/HeatmapModel.h"
#include "Quorrel/viewer/model/ImportedSavedScanPresentation.h"
#include "Quorrel/viewer/model/LatestBackgroundPipeline.h"
#include "Quorrel/viewer/model/LeaderboardRowModel.h"
#include "Quorrel/viewer/model/SetterPublished.h"
#include "Quorrel/viewer/model/TreemapRenderCache.h"
#include "Quorrel/viewer/model/ViewerAccessWait.h"
#include "Quorrel/viewer/model/ViewerAnalytics.h"
#include "Quorrel/viewer/model/ViewerCLIControl.h"
#include "Quorrel/viewer/model/ViewerCapacity.h"
#include "Quorrel/viewer/model/ViewerChangeLog.h"
#include "Quorrel/viewer/model/ViewerChangeLogEntry.h"
#include "Quorrel/viewer/model/ViewerFileActions.h"
#include "Quorrel/viewer/model/ViewerDeltaTreemap.h"
#include "Quorrel/viewer/model/ViewerFileKinds.h"
#include "Quorrel/viewer/model/ViewerGrowthBaseline.h"
#include "Quorrel/viewer/model/ViewerGrowthComparison.h"
#include "Quorrel/viewer/model/ViewerInvestigation.h"
#include "Quorrel/viewer/model/ViewerCompletenessEvidence.h"
#include "Quorrel/viewer/model/ViewerDuplicates.h"
#include "Quorrel/viewer/model/ViewerPacing.h"
#include "Quorrel/viewer/model/ViewerPresentationIntake.h"
#include "Quorrel/viewer/model/ViewerNavigation.h"
#include "Quorrel/viewer/model/ViewerPipelineRequests.h"
#include "Quorrel/viewer/model/ViewerReadyMadeSearches.h"
#include "Quorrel/viewer/model/ViewerRescans.h"
#include "Quorrel/viewer/model/ViewerRecoveryActivity.h"
#include "Quorrel/viewer/model/ViewerRenderHandle.h"
#include "Quorrel/viewer/model/ViewerRetainedDataDiagnostics.h"
#include "Quorrel/viewer/model/ViewerScanState.h"
#include "Quorrel/viewer/model/VisualizationWarmupPolicy.h"
#include "core/analysis/query/records/InvestigationQueryExecutionError.h"
#include "core/analysis/query/InvestigationNodeResult.h"
#include "Quorrel/viewer/model/ViewerTask.h"
#include "Quorrel/viewer/model/ViewerToasts.h"
#include "Quorrel/viewer/model/ViewerViewOptions.h"
#include "Quorrel/viewer/model/ViewerVisualizationRequests.h"
#include "Quorrel/viewer/window/AccessWaitPresentation.h"
#include "Quorrel/viewer/window/AccessWaitTracker.h"
#include "Quorrel/viewer/window/ToastContent.h"
#include "Quorrel/viewer/window/ViewerFilesystemReader.h"
#include "core/cliprotocol/QuorrelCLIViewerPublicationState.h"
#include "core/cliprotocol/QuorrelCLIVisualizationDiagnostics.h"
#include "core/analysis/agesize/AgeSizeAnalysisCalculator.h"
#include "core/coverage/ScanCoverageSnapshot.h"
#include "core/coverage/ScanRootKind.h"
#include "core/coverage/VolumeCompletenessBindingEvidence.h"
#include "core/coverage/records/ScanProgress.h"
#include "core/coverage/storage/StorageAccountingResult.h"
#include "core/documents/baseline/BaselineNode.h"
#include "core/documents/savedscan/ImportedSavedScanDocument.h"
#include "core/documents/savedscan/SavedScanExportSnapshot.h"
#include "core/index/tree/IndexNode.h"
#include "core/volume/records/IndexUpdate.h"
#include "core/volume/records/VolumeActorScanStatus.h"
#include "core/volume/records/VolumeChangeJournalSnapshot.h"
#include "core/volume/records/VolumePipelineDiagnostics.h"
#include "core/volume/records/VolumePresentationSnapshot.h"
#include "core/volume/records/VolumeTargetedRescanOutcome.h"
#include "core/volume/records/WatchRecoveryTrigger.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Executor.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/observation/Published.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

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
// interface. It cannot be member definitions in Quorrel/viewer/window, which sits below this folder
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
    // Where long walks over the tree run; none: the shared compute threads.
    Executor* backgroundWork = nullptr;
    std::function<bool()> isReadOnlyMode = {};  // none: the session's Read-Only Mode
    std::function<void(DiagnosticsEvent, const DiagnosticsError&)> recordDiagnostic = [](
        DiagnosticsEvent event, const DiagnosticsError& error) { DiagnosticsEventLog::record(event, error); };
    // The starting-scan store; none: the user's standard store.
    std::optional<BaselineStore> baselineStore = {};
    // The loader of one location's starting scans; none: the store's own reader and decoder.
    std::function<std::shared_ptr<GrowthBaselineLoader>(BaselineStore store, std::string volumeKey)>
        makeGrowthBaselineLoader = {};
    std::string appVersion = {};  // written into starting scans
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
    // Measure the volume and read the root's identity at creation; a saved scan's model does not.
    bool startsStorageSampling = true;
    // The ready quick filter of an id, or none when there is no such preset; none: the catalogue's.
    std::function<std::optional<ViewerReadyMadeSearch>(std::string_view presetID)> quickFilter;
    // What a toast's recovery buttons use: the file manager's reveal and the clipboard, from the
    // window's widgets; none does nothing.
    std::function<void(const std::string& path)> revealInFileManager;
    std::function<void(const std::string& path)> copyToClipboard;
    std::locale locale;  // how counts in messages are grouped
  };

  static constexpr std::string_view volumeNotMonitoredText = "This volume is no longer being monitored.";
  static constexpr std::string_view liveUpdatesUnavailableText = "Live filesystem updates became unavailable.";

  // Installs the settings observers, sends an actor its first publication cadence when following
  // the refresh rate, and unless told otherwise measures the volume and reads the root's
  // identity; fetches nothing: the first tree comes with the window's first presentation snapshot.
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
  // Takes the coverage a publication restamped with its version, which comes without a status
  // delivery; anything more than a restamp waits for the status.
  void adoptRestampedCoverage(const VolumeActorScanStatus& status);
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

  // Flushing, the refresh pace and the actor's publication cadence, and redraw timing.
  ViewerPacing& pacing() { return pacing_; }
  const ViewerPacing& pacing() const { return pacing_; }

  // Navigation and selection: the active visualisation, zoom paths, selection and history.
  using SelectionHistoryPolicy = ViewerNavigation::SelectionHistoryPolicy;
  ViewerNavigation& navigation() { return navigation_; }
  const ViewerNavigation& navigation() const { return navigation_; }
  // The node of `path` in the tree shown; null without a tree or when the path names none.
  std::optional<IndexNodeView> node(std::string_view path) const;
  bool isWithinRoot(std::string_view path) const;
  std::string nearestExistingDirectory(std::string_view path) const;

  // Whether the File Kinds panel is open, stored for the next window.
  ViewerViewOptions& viewOptions() { return viewOptions_; }
  const ViewerViewOptions& viewOptions() const { return viewOptions_; }

  // Derived results (ViewerViewModelResults.cpp). Every assignment recomputes the retained
  // estimate and then wakes the publication waiters it satisfies.
  void setTreemapRender(std::optional<ViewerTreemapRender> render);
  void setSunburstRender(std::optional<ViewerSunburstRender> render);
  void setIcicleRender(std::optional<ViewerIcicleRender> render);
  // Absent rows clear the published key first, so an absent result never keeps a key; an empty
  // list is a result and keeps it.
  void setLeaderboardRows(std::optional<std::vector<LeaderboardRowModel>> rows);
  // A finished list: its key first, then its rows.
  void publishLeaderboard(LeaderboardAggregationKey key, std::vector<LeaderboardRowModel> rows);
  const std::optional<LeaderboardAggregationKey>& leaderboardPublishedKey() const { return leaderboardPublishedKey_; }
  // Like the rows: an absent model forgets its key.
  void setHeatmapModel(std::optional<HeatmapModel> model);
  const std::optional<HeatmapAggregationKey>& heatmapPublishedKey() const { return heatmapPublishedKey_; }
  // Keeps a finished render for the zoomed `subtree`; the oldest of more than six, or beyond the
  // cache's byte budget, go and are returned for the caller to free off the main queue.
  [[nodiscard]] std::vector<ViewerTreemapRender> storeTreemapRender(const IndexNode& subtree, ViewerTreemapRender render);
  // A kept render for `subtree` and `request`, relabelled with `request`; a hit becomes the most
  // recent.
  std::optional<ViewerTreemapRender> cachedTreemapRender(const IndexNode& subtree, const TreemapLayoutKey& request);
  const TreemapRenderCache<ViewerTreemapRender>& treemapRenderCache() const { return treemapRenderCache_; }
  // Forgets every kept render.
  void clearTreemapRenderCache();
  // The Growth starting scan changed: every render coloured against the old one is stale.
  void growthBaselineDidChange();
  void updateRetainedVisualizationDiagnostics();
  // How long to wait before a warm-up step: at least `minimum` and nine times the last step's
  // `measuredSeconds`, so warming takes at most a tenth of the time; whole milliseconds.
  static Duration visualizationRefreshInterval(Duration minimum, double measuredSeconds);

  // What the command-line tool asks of the viewer, and its waits for a publication.
  using CLIPublicationOutcome = ViewerCLIControl::PublicationOutcome;
  ViewerCLIControl& cliControl() { return cliControl_; }
  const ViewerCLIControl& cliControl() const { return cliControl_; }

  ObjectWillChange objectWillChange;

  // Root, tier and scan status.
  Published<std::string> rootPath;
  Published<bool> isSnapshotTier;
  Published<bool> hasEverEnabledWatch;
  Published<std::optional<std::string>> degradationReason{objectWillChange, std::nullopt};
  // The watch stopped on its own: the figures miss what changed since (VolumeActorScanStatus).
  Published<bool> liveUpdatesPaused{objectWillChange, false};
  Published<std::optional<std::string>> volumeUnavailableReason{objectWillChange, std::nullopt};
  Published<std::optional<Timestamp>> lastScanCompletedAt{objectWillChange, std::nullopt};
  Published<std::optional<ScanProgress>> scanProgress{objectWillChange, std::nullopt};
  Published<ScanState> scanState{objectWillChange, ScanState::scanning};
  Published<std::optional<RecoveryActivity>> recoveryActivity{objectWillChange, std::nullopt};
  Published<std::vector<WatchRecoveryTrigger>> recoveryTriggers{objectWillChange, {}};
  Published<std::optional<ScanProgress>> recoveryProgress{objectWillChange, std::nullopt};
  Published<std::optional<std::string>> scanFailureReason{objectWillChange, std::nullopt};
  Published<std::int64_t> unreadableCount{objectWillChange, 0};
  // Set only when an opened saved-scan document is loaded; the viewer is read-only while present.
  Published<std::optional<ImportedSavedScanPresentation>> importedSavedScan{objectWillChange, std::nullopt};
  bool isImportedSavedScan() const { return importedSavedScan->has_value(); }

  // Adopted tree and presentation intake.
  Published<std::int64_t> lastUpdateTick{objectWillChange, 0};
  Published<std::optional<IndexNode>> snapshotRoot{objectWillChange, std::nullopt};
  Published<std::uint64_t> snapshotIndexVersion{objectWillChange, 0};
  Published<std::int64_t> snapshotFileCount{objectWillChange, 0};
  Published<std::int64_t> snapshotTotalBytes{objectWillChange, 0};
  std::uint64_t discardedSnapshotVersionFloor = 0;  // versions at or below it are never adopted
  std::int64_t completedSnapshotPullCount = 0;
  std::optional<ViewerTask> scanCoverageRefreshTask;
  // How far the actor's snapshots and statuses were taken in, and its pipeline diagnostics.
  ViewerPresentationIntake& presentationIntake() { return presentationIntake_; }
  const ViewerPresentationIntake& presentationIntake() const { return presentationIntake_; }

  // The live change log.
  ViewerChangeLog& changeLog() { return changeLog_; }
  const ViewerChangeLog& changeLog() const { return changeLog_; }


  // The volume's capacity and the free-space tile. A saved scan's model measures nothing.
  ViewerCapacity& capacity() { return capacity_; }
  const ViewerCapacity& capacity() const { return capacity_; }
  using CapacitySampleReason = ViewerCapacity::SampleReason;
  // Switching the tile on measures the volume again.
  void setShowFreeSpace(bool visible);
  void sampleCapacity(CapacitySampleReason reason);
  const std::shared_ptr<ViewerFilesystemReader> viewerFilesystemReader;
  // The volume's accounting against the tree shown; none without coverage.
  std::optional<StorageAccountingResult> currentStorageAccountingResult() const;

  // Completeness and coverage.
  Published<std::optional<ScanCoverageSnapshot>> scanCoverage{objectWillChange, std::nullopt};
  // The actor's confirmation of the version shown, and the sets the chips settled on.
  ViewerCompletenessEvidence& completenessEvidence() { return completenessEvidence_; }
  const ViewerCompletenessEvidence& completenessEvidence() const { return completenessEvidence_; }

  // Completeness and coverage (ViewerViewModelCompleteness.cpp).
  static constexpr std::string_view noCoherentCompletenessText =
      "A coherent completeness assessment has not been published for the current scan snapshot.";
  Published<std::optional<Timestamp>> scanEarliestPlausibleModificationDate{objectWillChange, std::nullopt};
  std::optional<ViewerTask> earliestPlausibleModificationTask;
  // The chip of the active visualisation; stores a current set as that kind's settled set.
  PrimaryVisualizationCompleteness completenessPresentation();
  // "physical_capacity_accounting" for every chip that needs it: unavailable until the volume's
  // capacity was read (or when its readings contradict the figures), estimated where files may
  // share blocks, else complete. None when the binding's scope is not the capacity reading's.
  std::optional<CompletenessAssessment> physicalCapacityAssessment(const CompletenessBinding& binding) const;
  // Tree paths, indexed bytes, capacity accounting and metadata (and the starting scan's
  // comparability on Growth), all bound to the version shown; none unless every one was built.
  std::optional<std::vector<CompletenessAssessment>> currentPrimaryCompletenessAssessments() const;
  // The chip of a secondary surface (ViewerViewModelSecondaryCompleteness.cpp). Settles the list
  // it shows under the surface's key, so a refresh in flight keeps showing the last one.
  SecondaryCompletenessStatus secondaryCompletenessStatus(SecondaryCompletenessSurface surface,
                                                          bool exactSnapshotBytes = false);
  // The verified-duplicates chip, with the job's content verification added.
  SecondaryCompletenessStatus secondaryCompletenessStatus(const std::optional<DuplicateAnalysisJobSnapshot>& job);
  // The coverage report of the scan shown; none without coverage evidence.
  std::optional<ScanCoveragePresentation> scanCoveragePresentation() const;
  // Finds the earliest plausible date of the adopted tree off the main queue; an answer for a
  // version no longer shown is dropped.
  void refreshEarliestPlausibleModificationDate();


  // Search and filter, the search library mirrored from the shared store, and the ready-made
  // searches of the Age and Size window.
  ViewerInvestigation& investigation() { return investigation_; }
  const ViewerInvestigation& investigation() const { return investigation_; }

  // Runs `step` on the main queue after `wait` of the clock, unless cancelled or the model is gone.
  ViewerTask afterDelay(Duration wait, std::function<void(ViewerViewModel&)> step);

  // File kinds of the zoomed folder and the list of one kind's files.
  ViewerFileKinds& fileKinds() { return fileKinds_; }
  const ViewerFileKinds& fileKinds() const { return fileKinds_; }

  // Derived results, through their setters.
  SetterPublished<std::optional<ViewerTreemapRender>, ViewerViewModel> treemapRender{objectWillChange, std::nullopt};
  SetterPublished<std::optional<ViewerSunburstRender>, ViewerViewModel> sunburstRender{objectWillChange, std::nullopt};
  SetterPublished<std::optional<ViewerIcicleRender>, ViewerViewModel> icicleRender{objectWillChange, std::nullopt};
  SetterPublished<std::optional<std::vector<LeaderboardRowModel>>, ViewerViewModel> leaderboardRows{objectWillChange,
                                                                                                 std::nullopt};
  SetterPublished<std::optional<HeatmapModel>, ViewerViewModel> heatmapModel{objectWillChange, std::nullopt};

  // Aggregations of the zoomed folder (ViewerViewModelAggregations.cpp): the largest files and
  // the heat map on request, each computed off the main queue, latest wins. A running job is never
  // cancelled by a newer request; its result is still shown when it is for the same place (folder,
  // and count), whatever the tree version, so a newer version never blanks the view. Nothing
  // without a tree; a folder the tree lacks aggregates the whole tree.
  static constexpr std::int64_t leaderboardBreadcrumbDepth = 3;
  static constexpr std::int64_t heatmapMaxRows = 12;
  static constexpr std::int64_t heatmapMaxColumns = 8;
  void requestLeaderboard(const std::string& zoomedPath, std::int64_t count);
  void requestHeatmap(const std::string& zoomedPath);
  // The age-and-size analysis of a folder of a completed scan, once per folder, version and day;
  // without a completed tree it stops the one under way. A failure keeps the previous analysis
  // and says so in `ageSizeAnalysisError`.
  static constexpr std::string_view ageSizeAnalysisFailedText = "The age and size analysis couldn’t be completed.";
  void requestAgeSizeAnalysis(const std::string& scopePath);
  Published<std::optional<AgeSizeAnalysisResult>> ageSizeAnalysis{objectWillChange, std::nullopt};
  Published<std::optional<std::string>> ageSizeAnalysisScopePath{objectWillChange, std::nullopt};
  Published<bool> ageSizeAnalysisIsLoading{objectWillChange, false};
  Published<std::optional<std::string>> ageSizeAnalysisError{objectWillChange, std::nullopt};
  // The jobs of requests that became active, and their completions on the main queue: a result
  // counts only while its key is the pipeline's active key.
  void startLeaderboardAggregation(const LeaderboardAggregationRequest& request);
  void finishLeaderboardAggregation(const LeaderboardAggregationKey& key, std::vector<LeaderboardRowModel> rows);
  void startHeatmapAggregation(const HeatmapAggregationRequest& request);
  void finishHeatmapAggregation(const HeatmapAggregationKey& key, HeatmapModel model);
  void startAgeSizeAnalysis(const AgeSizeAnalysisRequest& request);
  void finishAgeSizeAnalysis(const AgeSizeAnalysisKey& key,
                             const std::expected<AgeSizeAnalysisResult, AgeSizeAnalysisError>& result);
  ViewerVisualizationRetainedDataDiagnostics retainedVisualizationDiagnostics;

  // The root's volume actor; none for a saved scan.
  const std::shared_ptr<CoordinatedVolumeActor> volumeActor;
  // The window's one toast.
  ViewerToasts& toasts() { return toasts_; }
  const ViewerToasts& toasts() const { return toasts_; }

  // Saved scans (ViewerViewModelSavedScans.cpp). A model of an opened document has no actor,
  // never measures this computer's volume and never files a starting scan.
  static std::shared_ptr<ViewerViewModel> makeForImportedSavedScan(
      Services services, const ImportedSavedScanDocument& document, std::optional<IndexNode> root,
      std::shared_ptr<InvestigationFilterStore> filterStore);
  void applyImportedSavedScan(const ImportedSavedScanDocument& document, std::optional<IndexNode> root);
  bool canSaveCompletedScan() const;
  // What the save workflow writes; changes nothing.
  std::expected<SavedScanExportSnapshot, SavedScanWorkflowError> makeSavedScanExportSnapshot(
      Timestamp capturedAt) const;
  void presentSaveScanFailure(SavedScanWorkflowError error);
  // A failure of the writing itself, in the workflow's own words.
  void presentSaveScanFailure(std::string workflowMessage);
  void presentSaveScanSuccess(const std::string& writtenPath);
  // File actions: the gate, the confirmations, the outcomes and Undo.
  ViewerFileActions& fileActions() { return fileActions_; }
  const ViewerFileActions& fileActions() const { return fileActions_; }
  // Rescans of the whole scan or of chosen items, once the app's hooks allow them.
  ViewerRescans& rescans() { return rescans_; }
  const ViewerRescans& rescans() const { return rescans_; }
  // Shows the scan aborted at once; unless the actor then reports the abort done, shows its own
  // status again. The one abort of the menu and the toolbar.
  void abortScan();
  void applyActorScanState(ScanState state);

  // Usage reporting; nothing until the app attaches analytics, which counts the visualisation and
  // panel open now.
  using AnalyticsAttachment = ViewerAnalytics::Attachment;
  void attachAnalytics(AnalyticsAttachment attachment);
  ViewerAnalytics& analytics() { return analytics_; }

  // The app's access wait, mirrored from its one tracker.
  ViewerAccessWait& accessWait() { return accessWait_; }
  const ViewerAccessWait& accessWait() const { return accessWait_; }

  // One pipeline per kind of derived result, which the request half submits to (the file kinds',
  // the search's and the Growth tab's are their parts').
  LatestBackgroundPipeline<TreemapLayoutKey, PendingLayoutRequest> treemapPipeline;
  LatestBackgroundPipeline<SunburstLayoutKey, SunburstPendingRequest> sunburstPipeline;
  LatestBackgroundPipeline<IcicleLayoutKey, IciclePendingRequest> iciclePipeline;
  LatestBackgroundPipeline<LeaderboardAggregationKey, LeaderboardAggregationRequest> leaderboardPipeline;
  LatestBackgroundPipeline<HeatmapAggregationKey, HeatmapAggregationRequest> heatmapPipeline;
  LatestBackgroundPipeline<AgeSizeAnalysisKey, AgeSizeAnalysisRequest> ageSizeAnalysisPipeline;

  // Growth's starting scan, and the Growth tab's comparison with it.
  ViewerGrowthBaseline& growthBaseline() { return growthBaseline_; }
  const ViewerGrowthBaseline& growthBaseline() const { return growthBaseline_; }
  ViewerGrowthComparison& growthComparison() { return growthComparison_; }
  const ViewerGrowthComparison& growthComparison() const { return growthComparison_; }
  // The window's own Read-Only Mode test when it has one, else the session's.
  bool isReadOnlyModeOn() const;

  // Growth colouring of the treemap.
  ViewerDeltaTreemap& deltaTreemap() { return deltaTreemap_; }
  const ViewerDeltaTreemap& deltaTreemap() const { return deltaTreemap_; }
  void recordDiagnostic(DiagnosticsEvent event, const DiagnosticsError& error) const {
    services_.recordDiagnostic(event, error);
  }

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
    VisualizationWarmupPolicy visualizationWarmupPolicy;  // its cursor survives steps and scans
    std::vector<VisualizationKind> visualizationWarmupKindsForTesting;
  };
  RequestBookkeeping requestBookkeeping;

  // Unique to one model for its whole life; compared instead of addresses, which are reused.
  const Uuid& viewerInstanceID() const { return instanceID_; }
  // What the duplicates windows of this root see of the viewer.
  ViewerDuplicates& duplicates() { return duplicates_; }

 private:
  friend class ViewerCLIControl;  // reads the request half and the clock
  ViewerViewModel(Services services, Arguments arguments, Duration flushInterval, bool tracksRefreshRate);

  void observe(std::string_view name, std::function<void(ViewerViewModel&, const Notification&)> handler);
  void installObservers();
  void installChangeLogObserver();
  // The refresh-rate preference changed: the flush interval, the warm-up's delay, the free-space
  // tile's steps and the actor's cadence follow it.
  void applyRefreshRate(UIRefreshRate rate);

  Executor& backgroundWork() const;
  // How a part's delayed steps run: on the main queue after the wait, while this model lives.
  template <class Part>
  std::function<ViewerTask(Duration, std::function<void(Part&)>)> partSchedule(Part ViewerViewModel::*part) {
    return [this, part](Duration wait, std::function<void(Part&)> step) {
      return afterDelay(wait, [part, step = std::move(step)](ViewerViewModel& model) { step(model.*part); });
    };
  }
  // The tree shown, as the parts read it.
  ViewerShownTree shownTree() const;
  // Around a change of the Growth starting scan: the renders coloured and the tab compared against
  // the old one go; then the views of Growth are asked again.
  void forgetGrowthComparisons();
  void warmGrowthVisualization();

  // What stop() and the reset for a new scan let go of.
  void resetVisualizationWarmup();
  void clearRenders();
  void clearAgeSizeAnalysis();

  // Intake (ViewerViewModelIntake.cpp).
  void recordScanFinishedAnalytics(AnalyticsEvent::ScanOutcome outcome, ScanState state);
  void applyFlushedUpdate(const IndexUpdate& update);
  void adoptInitialSnapshot();
  void discardSnapshotDerivedState();
  // Shows `root` in place of the tree shown; the replaced tree is let go off the main queue.
  void showTree(std::optional<IndexNode> root);
  // The active visualisation asked for again, the others warmed later.
  void warmVisualizationsForNewTree();


  std::string formattedCount(std::int64_t count) const;
  // After a file action the actor re-read its path: adopts the newer tree and repairs the selection.
  void adoptReconciledTree();

  Services services_;
  ViewerAnalytics analytics_;
  ViewerToasts toasts_;
  ViewerCapacity capacity_;
  ViewerAccessWait accessWait_;
  ViewerPresentationIntake presentationIntake_;
  ViewerCompletenessEvidence completenessEvidence_;
  ViewerChangeLog changeLog_;
  ViewerDeltaTreemap deltaTreemap_;
  ViewerFileKinds fileKinds_;
  ViewerInvestigation investigation_;
  ViewerGrowthBaseline growthBaseline_;
  ViewerGrowthComparison growthComparison_;
  ViewerPacing pacing_;
  ViewerNavigation navigation_;
  ViewerFileActions fileActions_;
  ViewerRescans rescans_;
  ViewerViewOptions viewOptions_;
  ViewerCLIControl cliControl_;  // reads the results and pipelines declared above
  std::optional<LeaderboardAggregationKey> leaderboardPublishedKey_;
  std::optional<HeatmapAggregationKey> heatmapPublishedKey_;
  TreemapRenderCache<ViewerTreemapRender> treemapRenderCache_;
  std::unique_ptr<ViewerVisualizationRequests> requests_;
  std::vector<NotificationObserverToken> observers_;
  const std::locale locale_;
  const Uuid instanceID_ = Uuid::random();
  ViewerDuplicates duplicates_;
};

}  // namespace quorrel
