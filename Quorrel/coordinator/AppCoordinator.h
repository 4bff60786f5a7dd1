#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include "Quorrel/access/AuthorizedRoot.h"
#include "Quorrel/access/AuthorizedRootAuthorizationStatus.h"
#include "Quorrel/access/OperationAccessContext.h"
#include "Quorrel/access/SecurityScopeAccessLease.h"
#include "Quorrel/access/VolumeInfo.h"
#include "Quorrel/analytics/AnalyticsEvent.h"
#include "Quorrel/actions/ActionError.h"
#include "Quorrel/actions/ActionOutcome.h"
#include "Quorrel/duplicates/DuplicateAnalysisCoordinator.h"
#include "Quorrel/coordinator/AppCoordinatorServices.h"
#include "Quorrel/coordinator/AuthorizedRootGrants.h"
#include "Quorrel/coordinator/CLIInvestigationSnapshot.h"
#include "Quorrel/coordinator/CLIViewerRuntimeSample.h"
#include "Quorrel/coordinator/CLIVolumeActionRejection.h"
#include "Quorrel/coordinator/CoordinatedViewer.h"
#include "Quorrel/coordinator/CoordinatorMemoryTimeline.h"
#include "Quorrel/coordinator/DuplicateAnalysisRequestFailure.h"
#include "Quorrel/coordinator/DuplicateAnalysisWindows.h"
#include "Quorrel/coordinator/MenuBarTargetScanState.h"
#include "Quorrel/coordinator/ScanCrashLoopAttempts.h"
#include "Quorrel/crashloop/ScanCrashLoopExclusionCandidate.h"
#include "Quorrel/diagnostics/ScanMemoryGovernor.h"
#include "Quorrel/diagnostics/ScanMemoryRetention.h"
#include "Quorrel/coordinator/SoftwareUpdateSurface.h"
#include "Quorrel/coordinator/VolumeActorHandle.h"
#include "Quorrel/coordinator/ViewerRecords.h"
#include "Quorrel/coordinator/ViewerWindowArrangement.h"
#include "Quorrel/coordinator/UpdateInstallSafetyGate.h"
#include "Quorrel/coordinator/WatchFatigueMonitor.h"
#include "Quorrel/viewer/window/AccessWaitTracker.h"
#include "core/cliprotocol/QuorrelCLIPrivacySafeDiagnostics.h"
#include "core/cliprotocol/QuorrelCLIViewerControlDiagnostics.h"
#include "core/cliprotocol/QuorrelCLIVolumeStatus.h"
#include "core/volume/records/VolumeStatusPresentationSnapshot.h"
#include "platform/observation/ObservationSignal.h"
#include "platform/observation/ObservationSubscriptions.h"

namespace quorrel {

// What opening a scan target came to.
struct ScanTargetOpening {
  std::optional<VolumeInfo> volume = {};                   // the root now held by a runtime
  std::optional<std::string> watchUnavailableReason = {};  // why that root cannot be watched live
  // Why the location could not be opened, for the person who named it; none when it opened, or
  // when nobody needs telling (a newer request took over, or the user declined a paused scan).
  std::optional<std::string> failureReason = {};

  bool opened() const { return volume.has_value(); }
};

// What is done with a granted root once its location resolved.
enum class AuthorizedRootResolutionIntent { openViewer, startWatch };

// One row of the retained scans the settings window lists.
struct RetainedScanMemoryItem {
  std::string id;  // the root URL
  std::string displayName;
  std::string rootPath;
  Clock::TimePoint lastAccessedAt;
  friend bool operator==(const RetainedScanMemoryItem&, const RetainedScanMemoryItem&) = default;
};

// The app's hub for scan roots: one scan runtime (a volume actor and its handle) per root; it
// starts, watches, aborts and releases scans, keeps each handle in step with what its actor
// reports, retains completed scans within a limit and releases them under memory pressure. It
// keeps the open viewers and the granted roots, and carries out the command line's volume,
// status, query, viewer and duplicate requests on exact roots.
//
// Everything lives on the main queue and nothing there waits: each request to an actor is posted
// and its reply comes back as a posted task, which checks again that the coordinator is running
// and that the root's runtime still has that very actor before it touches anything. Replies of a
// released or replaced runtime are dropped. Made with make(); every task holds it weakly.
class AppCoordinator : public std::enable_shared_from_this<AppCoordinator> {
 public:
  using ScanSource = AnalyticsEvent::ScanSource;
  using Done = std::move_only_function<void()>;
  template <class T>
  using Reply = std::move_only_function<void(T)>;
  using Rejection = std::optional<CLIVolumeActionRejection>;  // none: the request was accepted
  using RootResolution = std::expected<VolumeInfo, CLIVolumeActionRejection>;
  using RescanAnswer = std::expected<VolumeTargetedRescanOutcome, CLIVolumeActionRejection>;
  using DuplicateStart = std::expected<DuplicateAnalysisCoordinator::StartDisposition, DuplicateAnalysisRequestFailure>;

  static constexpr std::string_view releasedFromMemoryReason = "Completed scan was released from memory.";
  static constexpr std::string_view forgottenReason = "Scan was forgotten to free memory.";
  static constexpr std::string_view replacedMountReason = "A different volume replaced this mount.";
  static constexpr std::string_view ejectedVolumeReason = "Authorized volume ejected.";
  static constexpr std::string_view volumeEjectedReason = "volume ejected";
  static constexpr std::string_view staleAuthorizationMessage =
      "That folder authorization is no longer valid. Re-authorize it and try again.";
  static constexpr std::string_view grantUnavailableMessage =
      "The authorized folder or volume is unavailable or was ejected. Reconnect it, then try again.";
  static constexpr std::string_view monitoringStoppedReason = "Monitoring stopped.";
  static constexpr std::string_view authorizeFirstMessage = "Authorize this folder before scanning it.";
  static constexpr std::string_view leaseRefusedMessage =
      "Quorrel can no longer access this authorized location. Re-authorize it and try again.";
  static constexpr std::string_view notADirectoryMessage = "Choose an existing directory to scan.";
  static constexpr std::string_view targetUnavailableMessage =
      "That location did not answer in time. Check that it is still connected, then try again.";
  static constexpr std::string_view watchUnavailableReason =
      "Live updates are unavailable here: changes on network and user-space file systems cannot be followed. "
      "The scan is a snapshot.";
  static constexpr std::string_view resumeFailedReason =
      "Watch couldn\u2019t be resumed. The retained snapshot is still available.";

  static std::shared_ptr<AppCoordinator> make(AppCoordinatorServices services);
  ~AppCoordinator();
  AppCoordinator(const AppCoordinator&) = delete;
  AppCoordinator& operator=(const AppCoordinator&) = delete;

  // Lifecycle. start() once (later calls do nothing); shutDown() shuts every actor down, waits for
  // every task it cancelled and then runs `done` on the main queue.
  void start();
  void shutDown(Done done);
  bool isShuttingDown() const { return isShuttingDown_; }
  bool isStarted() const { return isStarted_; }
  // A saved scan is being read for a window.
  bool isOpeningSavedScan() const { return isOpeningSavedScan_; }

  // Observable state.
  const std::map<std::string, VolumeActorHandle>& handles() const { return handles_; }
  const std::vector<VolumeInfo>& availableVolumes() const { return availableVolumes_; }
  const std::optional<std::string>& authorizationErrorMessage() const { return authorizationErrorMessage_; }
  void clearAuthorizationErrorMessage() { authorizationErrorMessage_.reset(); }
  bool requiresAuthorizedRoots() const { return services_.distributionMode == DistributionMode::appStore; }
  // What the menus, the settings and the command line show about updates.
  SoftwareUpdateSurface& softwareUpdates() { return *softwareUpdates_; }
  const SoftwareUpdateSurface& softwareUpdates() const { return *softwareUpdates_; }

  // Authorised roots: only the App Store build has them; elsewhere the lists stay empty and
  // nothing is asked. A refresh applies the store's grants unless a newer refresh started
  // meanwhile, releasing every runtime whose grant went away or moved.
  const AuthorizedRootGrants& grants() const { return grants_; }
  void refreshAuthorizedRoots();
  // The same, running `done` once this refresh was applied or dropped.
  void refreshAuthorizedRootsAndWait(Done done);
  // Asks the user for a folder or volume to grant, starting at `startingAt`; none when cancelled
  // or not saved (with a message then).
  void authorizeNewRoot(std::optional<std::string> startingAt, Reply<std::optional<AuthorizedRoot>> reply);
  void reauthorizeRoot(const AuthorizedRoot::ID& id, std::optional<std::string> startingAt,
                       Reply<std::optional<AuthorizedRoot>> reply);
  void forgetAuthorizedRoot(const AuthorizedRoot::ID& id);
  // Releases every runtime and viewer opened under the grant, closing the viewers.
  void releaseScans(const AuthorizedRoot::ID& id, const std::string& reason);
  const AccessWaitTracker& accessWaitTracker() const { return accessWaitTracker_; }
  DuplicateAnalysisCoordinator& duplicateAnalysisCoordinator() { return *duplicateAnalysis_; }
  UpdateInstallSafetyGate& updateInstallSafetyGate() { return updateInstallSafetyGate_; }
  CoordinatorMemoryTimeline& memoryTimeline() { return memoryTimeline_; }
  const CoordinatorMemoryTimeline& memoryTimeline() const { return memoryTimeline_; }
  const WatchFatigueMonitor& watchFatigue() const { return watchFatigue_; }
  // Whether a lease is held for the root's runtime.
  bool holdsAccessLease(const std::string& rootURL) const { return handleAccessLeases_.contains(rootURL); }


  // The memo of a root's path, else the URL without trailing "/".
  std::string canonicalRootPath(const std::string& rootURL) const;

  // Scan runtimes.
  void startWatching(const VolumeInfo& volume, ScanSource source);
  void beginScanRuntime(const VolumeInfo& volume, ScanSource source, const std::optional<AuthorizedRoot>& root,
                        bool admissionGranted);
  // The status menu's Watch item: a whole volume is watched only once the user confirms.
  void startWatchingAfterConfirmation(const VolumeInfo& volume);
  // The root's actor; without a runtime, a new one that scans once as a snapshot (any file
  // system, network ones included). None when the scan is refused.
  void ensureVolumeActor(const VolumeInfo& volume, ScanSource source, const std::optional<AuthorizedRoot>& root,
                         bool admissionGranted, Reply<std::shared_ptr<CoordinatedVolumeActor>> reply);
  // Opens a location the user or the command line named (a path or a file URL): resolved off
  // the main queue, an existing directory gets its viewer window, which scans it as a snapshot
  // (headless: only the scan); anything else leaves a reason in authorizationErrorMessage. A
  // newer request supersedes an older one, which answers "not opened" without a message.
  void openScanTarget(std::string path, ScanSource source, std::move_only_function<void(ScanTargetOpening)> reply);
  void stopWatching(const VolumeInfo& volume);
  // Removes every registration of the root now; the old actors are aborted with `reason` and shut
  // down afterwards, and only then are the root's leases released.
  void releaseScan(const std::string& rootURL, const std::string& reason, bool keepsViewerOpen,
                   bool rootUnavailable);
  // A handle exists for the root: resumes Watch on a snapshot-tier runtime, else refreshes it.
  // `marksFailedResume`: a failure leaves the snapshot with the reason.
  bool resumeWatchOnRetainedHandle(const VolumeInfo& volume, ScanSource source, bool admissionGranted,
                                   bool marksFailedResume);
  // A viewer's own actor for the root: taken over with live updates on; false without one.
  bool resumeViewerScanOnStart(const VolumeInfo& volume, ScanSource source, bool admissionGranted);
  // Switches live updates back on for the root's admitted snapshot-tier actor, as a full-recovery
  // attempt; answers whether they run. With `marksFailedResume` a failure leaves the snapshot with
  // the reason.
  void resumeAdmittedWatch(const VolumeInfo& volume, ScanSource source,
                           const std::shared_ptr<CoordinatedVolumeActor>& actor, bool marksFailedResume,
                           Reply<bool> resumed);
  // Brings the handle, and the root's viewer, up to the actor's current status; `done` follows,
  // so that an answer sent from it describes the root as it now stands.
  void refreshRootFromActor(const std::string& rootURL, const std::shared_ptr<CoordinatedVolumeActor>& actor,
                            Done done);

  // Handle status.
  void updateHandleStatus(const VolumeActorScanStatus& status, const std::string& rootURL,
                          const std::shared_ptr<CoordinatedVolumeActor>& actor,
                          const std::optional<VolumePipelineDiagnostics>& diagnostics);
  void applyStatusPresentationSnapshot(const VolumeStatusPresentationSnapshot& snapshot,
                                       const std::shared_ptr<CoordinatedVolumeActor>& actor);
  void refreshHandleStatuses(Done done);
  void markHandleStatus(const std::string& rootURL, const std::optional<std::string>& reason);
  void abortScan(const std::string& rootURL, CoordinatedVolumeActor::Reply<CoordinatedVolumeActor::ScanAbortOutcome> reply);
  std::optional<MenuBarTargetScanState> menuBarTargetScanState(const std::string& rootURL) const;
  // The completeness chip of the root's open viewer, for the status menu; none without one.
  std::optional<PrimaryVisualizationCompleteness> viewerPrimaryCompleteness(const std::string& rootURL) const;
  std::vector<VolumeInfo> scanSourceVolumes() const;
  VolumeActorScanStatus handleScanStatusSummary(const VolumeActorHandle& handle) const;

  // Volumes and wake.
  void applyMountedVolumes(std::vector<VolumeInfo> volumes);
  // Releases every root, not opened through a grant, whose mount now holds another volume;
  // a volume without a UUID is never judged replaced.
  void handleReplacedMounts(const std::vector<VolumeInfo>& volumes);
  // Releases the roots whose volume is no longer mounted, closing their viewers; a root opened
  // through a grant keeps its viewer and its grant is marked unavailable.
  void handleEjectedVolumes(const std::vector<VolumeInfo>& volumes);
  // Asks each live-watched runtime whether its root still exists.
  void handleDidWake();
  // The listed volume at the root's backing volume (else at the root itself).
  std::optional<VolumeInfo> mountedVolume(const VolumeInfo& volume, const std::vector<VolumeInfo>& mounted) const;
  bool isVolumeStillMounted(const VolumeInfo& volume, const std::vector<VolumeInfo>& mounted) const;
  // A volume's identity across mounts, "volume:" and its UUID; none without a UUID (tmpfs,
  // network shares), so such a volume is never judged replaced.
  static std::optional<std::string> volumeIdentity(const VolumeInfo& volume);

  // Retained scans.
  bool canReleaseCompletedScan(const std::string& rootURL) const;
  bool canForgetScan(const std::string& rootURL) const;
  std::vector<ScanMemoryRetentionCandidate> scanMemoryRetentionCandidates() const;
  std::vector<RetainedScanMemoryItem> retainedScanMemoryItems() const;
  bool forgetScan(const std::string& rootURL);
  void noteScanAccessed(const std::string& rootURL, Clock::TimePoint at);
  void noteScanAccessed(const std::shared_ptr<CoordinatedVolumeActor>& actor, Clock::TimePoint at);
  void enforceRetainedScanLimit();
  bool relieveScanMemory(const ScanMemoryReliefTrigger& trigger);
  bool isAutomaticCompletedScanReleaseEnabled() const;
  const std::shared_ptr<ScanMemoryGovernor>& scanMemoryGovernor() const { return scanMemoryGovernor_; }

  // Memory timeline: collection follows the debug-diagnostics setting over the active scans.
  void applyMemoryTimelineSetting();

  // Open viewers, one per root, made through the app's window maker (none when headless).
  // Registering places and shows a viewer; its window's close forgets it: the close bookkeeping
  // (access noted, access context ended, retained-scan limit applied), keeping its scan.
  void registerViewer(const VolumeInfo& volume, std::shared_ptr<CoordinatedViewer> viewer,
                      const std::optional<AuthorizedRoot>& underGrant = std::nullopt);
  void viewerWindowDidClose(const std::string& rootURL);
  // In the App Store build only through the grant of the root's folder.
  void openViewer(const VolumeInfo& volume, ScanSource source);
  // Fronts the root's open viewer, or makes, places and shows a new one (starting a scan for a
  // root that has none, once admitted). Nothing opens when no actor can be had. `afterwards` runs
  // once that is settled, either way.
  void presentViewerWindow(const VolumeInfo& volume, ScanSource source, const std::optional<AuthorizedRoot>& root,
                           Done afterwards = nullptr);
  void focusViewer(const std::string& rootURL);
  void openViewerAndStartScan(const VolumeInfo& volume);
  // Viewer window arrangement: one window per root, or (by default) one shared window that each
  // newly opened root takes over at its frame while every other root's window closes.
  bool separateWindowPerVolume() const;
  void applyViewerWindowMode();
  void refreshOpenViewers();
  // The viewers, placeholder and forgotten-scan windows, and the open-viewer list.
  const ViewerWindowArrangement& viewerWindows() const { return viewerWindows_; }
  // Windows of roots without a viewer: a scan placeholder or a forgotten scan.
  void showScanPlaceholderWindow(const std::string& rootURL, std::shared_ptr<ViewerWindowHosting> controller);
  void showForgottenScanWindow(const std::string& rootURL, std::shared_ptr<ViewerWindowHosting> controller);
  // Fronts the root's placeholder or viewer window, else makes and places its placeholder, whose
  // Start Scan opens the viewer in the same window.
  void showScanPlaceholderWindow(const VolumeInfo& volume);
  // Told when what the volume rails show may have changed: the scan sources, which of them have
  // a runtime or a viewer, and Watch fatigue.
  ObservationSubscriptions<> scanSourcesChanged() { return ObservationSubscriptions<>(scanSourcesChanged_); }
  // Told after a handle's status, progress or reason changed (the status menu's lines and tip).
  ObservationSubscriptions<> handlesChanged() { return ObservationSubscriptions<>(handlesChanged_); }

  // Saved scans, each read-only in its own window keyed by its document identifier. Opening reads
  // and checks the file through the saved-scan runner (refused with a message while a save or
  // open runs), then fronts the document's window or makes one. `opened` says whether a window
  // shows it; a failure leaves its sentence in authorizationErrorMessage.
  void openSavedScan(const std::string& path, const SavedScanImportPolicy& policy, Reply<bool> opened);
  // By document identifier, in its text form.
  const std::map<std::string, std::shared_ptr<CoordinatedWindow>>& savedScanViewerControllers() const {
    return savedScanViewerControllers_;
  }

  // Verified-duplicates windows, one per root path.
  DuplicateAnalysisWindows& duplicateWindows() { return duplicateWindows_; }
  const DuplicateAnalysisWindows& duplicateWindows() const { return duplicateWindows_; }

  // Granted roots. Opening one checks that its grant is still current (App Store), resolves its
  // location unless a resolution is cached, then views or watches it.
  void openAuthorizedRoot(const AuthorizedRoot& root,
                          AuthorizedRootResolutionIntent intent = AuthorizedRootResolutionIntent::openViewer);
  void openAuthorizedRootViewer(const AuthorizedRoot& root, AuthorizedRootResolutionIntent intent);
  // The published grant with the root's id, URL and resource identity.
  std::optional<AuthorizedRoot> currentAuthorizedRoot(const AuthorizedRoot& root) const;
  bool usesSnapshotTier(const VolumeInfo& volume) const;
  VolumeActorScanStatus viewerScanStatusSummary(const CoordinatedViewer& viewer) const;

  // Exact roots: a root path matches a root only when equal to its canonical path.
  // The volume of a runtime or an open viewer with that canonical path.
  std::optional<VolumeInfo> knownVolumeInfo(const std::string& exactRootPath) const;
  // That, else the first grant with that canonical path as a scan source.
  std::optional<VolumeInfo> volumeInfoForCanonicalRootPath(const std::string& exactRootPath) const;
  // The volume as the root at `resolvedURL` (its own root without one), both paths memoised.
  VolumeInfo targetVolumeInfo(const VolumeInfo& volume, const std::optional<std::string>& resolvedURL);
  VolumeInfo volumeInfoForAuthorizedRoot(const AuthorizedRoot& root) const;
  // The root's handle's actor, else its viewer's.
  std::shared_ptr<CoordinatedVolumeActor> volumeActor(const std::string& rootURL) const;
  // The actor of the innermost root holding `path`; a handle wins over a viewer of equal depth.
  std::shared_ptr<CoordinatedVolumeActor> volumeActorContaining(const std::string& path) const;
  std::optional<VolumeInfo> volumeInfo(const std::shared_ptr<CoordinatedVolumeActor>& actor) const;

  // Command-line volume requests. Each answers once, on the main queue, with what it did or why
  // it refused; a refusal changes nothing but what resolving the root publishes.
  void resolveCLIScanRoot(const std::string& rootPath, Reply<RootResolution> reply);
  void cliStartScan(const std::string& rootPath, bool watch, bool openViewer, Reply<Rejection> reply);
  void cliAbortScan(const std::string& rootPath, Reply<Rejection> reply);
  void cliStartWatch(const std::string& rootPath, Reply<Rejection> reply);
  void cliStopWatch(const std::string& rootPath, Reply<Rejection> reply);
  void cliRescan(const std::string& rescanPath, const std::optional<std::string>& rootPath, Reply<RescanAnswer> reply);
  void cliOpenViewer(const std::string& rootPath, Reply<Rejection> reply);
  // Restarts the root's scan, or starts a snapshot-tier one; never asks the user anything.
  void startCommandLineScan(const VolumeInfo& volume, const std::string& rootPath, Reply<Rejection> reply);
  void startCommandLineWatch(const VolumeInfo& volume, const std::string& rootPath, Reply<Rejection> reply);

  // Scan crash-loop protection: admission and the running scans' attempts.
  ScanCrashLoopAttempts& crashLoopAttempts() { return crashLoopAttempts_; }
  const ScanCrashLoopAttempts& crashLoopAttempts() const { return crashLoopAttempts_; }
  static constexpr std::string_view safetyExclusionClosedReason =
      "The scan was closed so its new safety exclusion takes effect.";
  // The actor's location as a handle or a viewer knows it, else the viewer target at `rootURL`.
  std::optional<VolumeInfo> scanCrashLoopVolumeInfo(const std::shared_ptr<CoordinatedVolumeActor>& actor,
                                                    const std::optional<std::string>& rootURL) const;
  std::optional<VolumeInfo> volumeInfoForScanCrashLoopTargetKey(std::string_view stableKey) const;
  // Takes a viewer's own actor over into a handle with live updates; answers whether they run.
  void adoptViewerActor(const VolumeInfo& volume, const std::shared_ptr<CoordinatedViewer>& viewer, ScanSource source,
                        bool admissionGranted, Reply<bool> adopted);
  // Sets the viewer's rescan hooks: admission before its restarts and targeted rescans, and the
  // attempt's end by how a targeted request ended.
  void installScanCrashLoopHooks(CoordinatedViewer& viewer, const std::shared_ptr<CoordinatedVolumeActor>& actor,
                                 const std::string& rootPath);
  void scanCrashLoopWillRestartScan(const std::shared_ptr<CoordinatedVolumeActor>& actor, const std::string& rootPath,
                                    ScanSource source, ViewerScanCrashLoopHooks::Answer answer);
  // The Safety settings' exclusion of a paused location's last observed item, moved onto where
  // the location is now; none when that item is unknown or outside it.
  std::optional<ScanCrashLoopExclusionCandidate> scanCrashLoopExclusionCandidate(const ScanCrashLoopBlock& block) const;
  // Stores the candidate's exclusion, closes the location's scan so it takes effect and clears
  // the location's evidence; nothing for a location the coordinator does not know now.
  void closeScansForSafetyExclusion(const ScanCrashLoopExclusionCandidate& candidate, UserDefaults& defaults);

  // Command-line status lists, sorted by root path.
  void cliVolumeStatuses(const std::optional<std::string>& rootPath, bool includeWatchPerformance,
                         bool includePerformanceDiagnostics, Reply<std::vector<QuorrelCLIVolumeStatus>> reply);
  void cliVolumeStatus(const VolumeInfo& volume, bool includeWatchPerformance, bool includePerformanceDiagnostics,
                       const std::optional<QuorrelCLIViewerControlDiagnostics>& control,
                       const std::optional<CLIViewerRuntimeSample>& sample, Reply<QuorrelCLIVolumeStatus> reply);
  std::optional<QuorrelCLIExactRootDeveloperDiagnostics> exactRootDeveloperDiagnostics(
      const std::string& rootURL, const std::optional<QuorrelCLIViewerControlDiagnostics>& control,
      const std::optional<CLIViewerRuntimeSample>& suppliedSample);
  // The active scans only, handles before viewers.
  std::vector<QuorrelCLIVolumeStatus> performanceDiagnostics(bool includePerformanceDiagnostics) const;
  QuorrelCLIPrivacySafeDiagnostics diagnosticsExportPayload(bool debugDiagnosticsEnabled) const;

  // Query snapshots and duplicate analyses, by the root a scan's actor reports.
  void cliCanonicalRootPath(const std::string& rootPath, Reply<std::string> reply);
  void cliInvestigationSnapshot(const std::string& rootPath, Reply<std::optional<CLIInvestigationSnapshot>> reply);
  void prepareDuplicateAnalysis(const std::string& rootPath, const DuplicateAnalysisConfiguration& configuration,
                                Reply<DuplicateStart> reply);
  void startDuplicateAnalysis(const std::vector<std::string>& rootPaths,
                              const DuplicateAnalysisConfiguration& configuration, Reply<DuplicateStart> reply);
  // The root's shared context; possibly one that grants nothing.
  std::shared_ptr<OperationAccessContext> operationAccessContext(const std::string& rootPath);
  void cancelDuplicateAnalysis(const std::string& rootPath);
  // Reveals a member of a duplicate group under the root's access context, through `reveal`.
  void performDuplicateFileAction(const std::string& memberPath, const std::string& rootPath,
                                  std::function<void(const std::string& path)> reveal,
                                  Reply<std::expected<ActionOutcome, ActionError>> reply);

  // Viewer runtime samples and the viewer-control diagnostic.
  std::optional<CLIViewerRuntimeSample> cliViewerRuntimeSample(const std::string& rootURL);
  // `kind` 0 (treemap) to 5 (growth); 6 asks for nothing and answers none.
  void cliViewerDiagnostics(const std::string& rootURL, const CLIViewerRuntimeSample& before, int kind,
                            bool closeViewer, Clock::Duration timeout,
                            Reply<std::optional<QuorrelCLIViewerControlDiagnostics>> reply);
  QuorrelCLIViewerControlDiagnostics cliCloseViewerDiagnostics(const std::string& rootURL,
                                                               const CLIViewerRuntimeSample& before);

 private:
  // The task that starts a root's actor and mirrors its status into the handle.
  struct PresentationTask {
    std::stop_source stop;
    bool finished = false;
    std::vector<Done> finishWaiters;
    std::uint64_t lastRevision = 0;
    std::uint64_t lastStatusRevision = 0;
    bool fetching = false;
    bool fetchAgain = false;
  };

  explicit AppCoordinator(AppCoordinatorServices services);

  Executor& mainQueue() const { return *services_.mainQueue; }

  // The first authorised root with the volume's canonical path.
  std::optional<AuthorizedRoot> matchingAuthorizedRoot(const VolumeInfo& volume) const;
  bool isActor(const std::string& rootURL, const std::shared_ptr<CoordinatedVolumeActor>& actor) const;
  void registerScanWork(const std::string& rootURL, bool isActive);
  void recordScanStarted(const VolumeInfo& volume, ScanSource source, AnalyticsEvent::ScanTier tier);
  VolumeActorConfiguration actorConfiguration(const VolumeInfo& volume, const std::string& canonicalPath,
                                              bool underAuthorizedRoot, VolumeTier tier) const;
  // A new runtime for an admitted scan; its actor starts once the scan's attempt is on disk.
  std::shared_ptr<CoordinatedVolumeActor> createRuntime(const VolumeInfo& volume, ScanSource source,
                                                        const std::optional<AuthorizedRoot>& root, VolumeTier tier);
  void installFullRescanSink(const std::shared_ptr<CoordinatedVolumeActor>& actor, const std::string& rootURL);
  void startHandlePresentationTask(const std::shared_ptr<CoordinatedVolumeActor>& actor, const std::string& rootURL);
  void fetchPresentationSnapshot(const std::shared_ptr<PresentationTask>& task,
                                 const std::shared_ptr<CoordinatedVolumeActor>& actor);
  void presentationUpdate(const std::shared_ptr<PresentationTask>& task,
                          const std::shared_ptr<CoordinatedVolumeActor>& actor, const VolumeUpdateNotification& update);
  static void finishPresentationTask(const std::shared_ptr<PresentationTask>& task);
  void refreshKnownHandleStatuses(Done done);
  void retireActors(std::vector<std::shared_ptr<CoordinatedVolumeActor>> actors, std::string reason,
                    std::vector<std::unique_ptr<SecurityScopeAccessLease>> leases);
  void installScanMemoryGovernor();
  void stopScanMemoryGovernor();
  void watchMountedVolumes();
  void receiveMountedVolumes(std::shared_ptr<MountedVolumes::VolumeListStream> stream);
  void shutDownActors(std::vector<std::shared_ptr<CoordinatedVolumeActor>> actors, std::size_t next, Done done);
  void refreshAuthorizedRoots(bool cancellable, Done done);
  void applyAuthorizedRootResolution(std::vector<AuthorizedRoot> roots,
                                     std::vector<AuthorizedRootAuthorizationStatus> statuses);
  void finishAuthorization(std::uint64_t wait, std::expected<AuthorizedRoot, FilesystemAccessError> granted,
                           std::optional<AuthorizedRoot::ID> replacing, Reply<std::optional<AuthorizedRoot>> reply);
  // Command-line helpers.
  struct ResolutionContext;
  void resolveAfterMounts(std::shared_ptr<ResolutionContext> context);
  void resolveAfterAuthorization(std::shared_ptr<ResolutionContext> context);
  void resolveAfterClassification(std::shared_ptr<ResolutionContext> context, CoordinatorFilesystemPathResolution resolution);
  void readMountedVolumes(Reply<std::vector<VolumeInfo>> reply);
  std::optional<VolumeInfo> listedVolume(const std::vector<VolumeInfo>& volumes, const std::string& exactRootPath) const;
  std::optional<AuthorizedRoot> authorizedRoot(const std::string& exactRootPath) const;
  // Resolves the command line's root, answers its refusal, or goes on with `step`.
  using ResolvedStep = void (AppCoordinator::*)(const VolumeInfo& volume, const std::string& rootPath,
                                                Reply<Rejection> reply);
  void onResolvedRoot(const std::string& rootPath, Reply<Rejection> reply, ResolvedStep step);
  void abortResolvedScan(const VolumeInfo& volume, const std::string& rootPath, Reply<Rejection> reply);
  void stopResolvedWatch(const VolumeInfo& volume, const std::string& rootPath, Reply<Rejection> reply);
  void startResolvedWatch(const VolumeInfo& volume, const std::string& rootPath, Reply<Rejection> reply);
  void openResolvedViewer(const VolumeInfo& volume, const std::string& rootPath, Reply<Rejection> reply);
  void rescanWithActor(std::shared_ptr<CoordinatedVolumeActor> actor, std::optional<VolumeInfo> target,
                       CoordinatorFilesystemPathResolution resolution, std::string rescanPath, Reply<RescanAnswer> reply);
  struct ActorSearch;
  void findScanActor(const std::string& exactRootPath,
                     Reply<std::optional<std::pair<std::shared_ptr<CoordinatedVolumeActor>, VolumeActorScanStatus>>> reply);
  void prepareDuplicateRoot(const std::string& rootPath, std::uint64_t generation,
                            Reply<std::optional<std::pair<DuplicateAnalysisRootSnapshot, std::unique_ptr<SecurityScopeAccessLease>>>> reply);
  QuorrelCLIVolumeStatus statusRecord(const VolumeInfo& volume, const VolumeActorHandle* handle, bool hasViewer,
                                      const std::optional<VolumeActorScanStatus>& scanStatus) const;
  std::optional<QuorrelCLIPerformanceDiagnostics> performanceDiagnosticsRecord(
      const std::optional<VolumePipelineDiagnostics>& base, const std::shared_ptr<CoordinatedVolumeActor>& actor,
      const CoordinatedViewer* viewer) const;
  void finishShutDown(Done done);
  void restartCommandLineScan(const VolumeInfo& volume, const std::shared_ptr<CoordinatedVolumeActor>& actor,
                              const std::string& rootPath, Reply<Rejection> reply);
  void resumeCommandLineWatch(const VolumeInfo& volume, const std::shared_ptr<CoordinatedVolumeActor>& actor,
                              const std::string& rootPath, bool throughViewer, Reply<Rejection> reply);
  void startCommandLineWatchOnViewer(const VolumeInfo& volume, const std::shared_ptr<CoordinatedViewer>& viewer,
                                     const std::string& rootPath, Reply<Rejection> reply);
  void takeOverViewerActor(const VolumeInfo& volume, const CoordinatedViewer& viewer,
                           const std::shared_ptr<CoordinatedVolumeActor>& actor);
  void giveViewerActorBack(const std::string& rootURL);
  void rescanAdmittedPath(std::shared_ptr<CoordinatedVolumeActor> actor, CoordinatorFilesystemPathResolution resolution,
                          Reply<RescanAnswer> reply);
  // Viewer windows.
  void registerViewer(const VolumeInfo& volume, const std::shared_ptr<CoordinatedViewer>& viewer,
                      const std::optional<AuthorizedRoot>& underGrant, std::shared_ptr<OperationAccessContext> context);
  std::shared_ptr<OperationAccessContext> viewerAccessContext(const std::string& rootURL,
                                                              const std::optional<AuthorizedRoot>& underGrant) const;
  // Forgetting a scan whose viewer is open gives that window, at its frame, to a forgotten-scan
  // window; false when there is no such window to give.
  bool handOverToForgottenScanWindow(const std::string& rootURL);
  void openResolvedScanTarget(const VolumeInfo& resolved, ScanSource source,
                              std::move_only_function<void(ScanTargetOpening)> reply);
  void openViewerWindow(const VolumeInfo& volume, const std::optional<AuthorizedRoot>& root,
                        std::shared_ptr<CoordinatedVolumeActor> actor);
  void openResolvedAuthorizedRoot(const VolumeInfo& volume, const AuthorizedRoot& root,
                                  AuthorizedRootResolutionIntent intent);
  // Runs `start` at once for a folder, and for a whole volume once the user confirmed it.
  void afterWholeVolumeWatchConfirmation(const VolumeInfo& volume, std::function<void(AppCoordinator&)> start);
  void completeAuthorizedRootOpening(const AuthorizedRoot& root, AuthorizedRootResolutionIntent intent,
                                     CoordinatorFilesystemPathResolution resolution);
  void showPreparedSavedScan(PreparedSavedScanImport prepared, Reply<bool> opened);

  AppCoordinatorServices services_;

  std::map<std::string, VolumeActorHandle> handles_;
  std::vector<VolumeInfo> availableVolumes_;
  AuthorizedRootGrants grants_;
  std::optional<std::string> authorizationErrorMessage_;
  UpdateInstallSafetyGate updateInstallSafetyGate_;
  std::shared_ptr<SoftwareUpdateSurface> softwareUpdates_;  // refreshed by the gate above
  CoordinatorMemoryTimeline memoryTimeline_;

  bool isStarted_ = false;
  bool isShuttingDown_ = false;
  bool isOpeningSavedScan_ = false;
  std::shared_ptr<MountedVolumes::VolumeListStream> mountStream_;
  std::function<void()> stopWakeObservation_;
  std::map<std::string, std::shared_ptr<PresentationTask>> handlePresentationTasks_;
  std::map<std::string, Clock::TimePoint> retainedScanLastAccessDates_;
  std::optional<NotificationObserverToken> scanMemorySettingsObserver_;
  std::shared_ptr<ScanMemoryGovernor> scanMemoryGovernor_;
  std::map<std::string, std::unique_ptr<SecurityScopeAccessLease>> handleAccessLeases_;
  std::map<std::string, AuthorizedRoot::ID> handleAuthorizedRootIDs_;
  std::map<std::string, std::string> canonicalRootPathCache_;
  std::uint64_t scanTargetResolutionGeneration_ = 0;
  std::optional<std::stop_source> scanTargetResolution_;
  std::shared_ptr<DuplicateAnalysisCoordinator> duplicateAnalysis_;
  std::uint64_t duplicateAuthorizationGeneration_ = 0;
  std::map<AuthorizedRoot::ID, std::set<std::string>> duplicateAuthorizedRootPaths_;
  ViewerWindowArrangement viewerWindows_;
  ObservationSignal<> scanSourcesChanged_;
  ObservationSignal<> handlesChanged_;
  std::map<std::string, std::shared_ptr<CoordinatedWindow>> savedScanViewerControllers_;
  DuplicateAnalysisWindows duplicateWindows_;
  ViewerRecords viewerRecords_;
  std::map<AuthorizedRoot::ID, VolumeInfo> authorizedRootVolumeInfoCache_;
  ScanCrashLoopAttempts crashLoopAttempts_;
  WatchFatigueMonitor watchFatigue_;
  AccessWaitTracker accessWaitTracker_;
};

}  // namespace quorrel
