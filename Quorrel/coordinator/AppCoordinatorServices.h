#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Quorrel/access/AuthorizedRootStore.h"
#include "Quorrel/access/SecurityScopeAccessController.h"
#include "Quorrel/access/MountedVolumes.h"
#include "Quorrel/access/OperationAccessContext.h"
#include "Quorrel/access/VolumeInfo.h"
#include "Quorrel/duplicates/DuplicateAnalysisCoordinator.h"
#include "Quorrel/duplicates/DuplicateAnalysisViewerLink.h"
#include "Quorrel/analytics/AnalyticsEvent.h"
#include "Quorrel/coordinator/DistributionMode.h"
#include "Quorrel/coordinator/CoordinatedWindow.h"
#include "Quorrel/coordinator/CoordinatedViewer.h"
#include "Quorrel/coordinator/CoordinatedVolumeActor.h"
#include "Quorrel/coordinator/CoordinatorFilesystemPathResolver.h"
#include "Quorrel/crashloop/ScanCrashLoopController.h"
#include "Quorrel/crashloop/ScanCrashLoopWarningPresenting.h"
#include "Quorrel/diagnostics/MemoryTimelineWindowHosting.h"
#include "Quorrel/diagnostics/MemoryTimelineWindowViewModel.h"
#include "Quorrel/coordinator/WatchFatigueMonitor.h"
#include "Quorrel/savedscans/SavedScanFileOperation.h"
#include "Quorrel/savedscans/SavedScanFileWorkflow.h"
#include "core/volume/actor/VolumeActorConfiguration.h"
#include "platform/bundle/BundleInfo.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Executor.h"
#include "platform/memory/MemoryPressureMonitor.h"
#include "platform/memory/ProcessMemory.h"
#include "platform/notifications/NotificationCenter.h"

namespace quorrel {

// Scan crash-loop protection: the controller that keeps the evidence and the warning shown
// before a paused location is scanned. No controller: protection is off, every scan is admitted
// and nothing is recorded. No warning: a paused location stays paused without asking.
struct ScanCrashLoopHooks {
  std::shared_ptr<ScanCrashLoopController> controller;
  std::shared_ptr<ScanCrashLoopWarningPresenting> warning;
};

// What a new viewer window is made for. It is made hidden; the coordinator places and shows it.
struct ViewerWindowRequest {
  std::string rootPath;  // canonical
  std::shared_ptr<CoordinatedVolumeActor> actor;
  bool isSnapshotTier = false;
  std::shared_ptr<OperationAccessContext> accessContext;
  // Where free space is read: the backing volume, else a volume root itself; none for a folder.
  std::optional<std::string> storageCapacityRootPath;
  ScanRootKind rootKind = ScanRootKind::directory;
};

// Calls `onWake` (on any thread) each time the machine wakes from sleep until the returned
// function is called.
using SystemWakeSource = std::function<std::function<void()>(std::function<void()> onWake)>;

// Everything the app coordinator is built with. The app passes the real services; a test passes
// fakes and a manual clock.
struct AppCoordinatorServices {
  Executor* mainQueue = nullptr;
  Clock* clock = &Clock::system();
  std::shared_ptr<UserDefaults> defaults;  // the preference session's store
  DistributionMode distributionMode = DistributionMode::development;
  std::shared_ptr<MountedVolumes> mountedVolumes;  // none: no mount watch
  CoordinatedVolumeActorFactory makeVolumeActor;
  ScanAccessPreflight scanAccessPreflight;
  std::function<bool()> isReadOnlyModeEnabled;
  std::shared_ptr<SecurityScopeAccessController> securityScopeAccess;
  std::shared_ptr<AuthorizedRootStore> authorizedRootStore;  // none outside the App Store build
  // The modal chooser of a folder or volume to grant, opening at the given folder; none when
  // cancelled. None: nothing is asked.
  std::function<std::optional<std::string>(const std::optional<std::string>& startingAt)> chooseAuthorizedRoot;
  // None: one on the verified-duplicates engine.
  std::shared_ptr<DuplicateAnalysisCoordinator> duplicateAnalysis;
  ScanCrashLoopHooks crashLoop;
  std::function<std::optional<ProcessMemorySnapshot>()> memoryReader = &readProcessMemory;
  MemoryPressureMonitor::Reader memoryPressureReader = &MemoryPressureMonitor::readLevel;
  SystemWakeSource wakeSource;  // none: wake is not followed
  // Asks the user before a whole volume is watched and answers later on the main queue (true:
  // start Watch); none: no question.
  std::function<void(std::function<void(bool confirmed)> answered)> confirmWholeVolumeWatch;
  std::shared_ptr<const CoordinatorFilesystemPathResolver> pathResolver;
  // Makes a root's viewer window; none when headless (no viewer ever opens).
  std::function<std::shared_ptr<CoordinatedViewer>(ViewerWindowRequest request)> makeViewerWindow;
  // Make the hidden window of a root without a scan, or of one whose scan was forgotten; its
  // Start Scan calls `startScan`. None when headless.
  using HostedWindowMaker =
      std::function<std::shared_ptr<ViewerWindowHosting>(const VolumeInfo& volume, std::function<void()> startScan)>;
  HostedWindowMaker makeScanPlaceholderWindow;
  HostedWindowMaker makeForgottenScanWindow;
  // Makes the Memory Timeline window over its view model, hidden; none when headless.
  std::function<std::shared_ptr<MemoryTimelineWindowHosting>(std::shared_ptr<MemoryTimelineWindowViewModel> viewModel)>
      makeMemoryTimelineWindow;
  // A process hosted by the test harness keeps its windows from the front: the Memory Timeline
  // window is made and observed, never shown.
  bool underTestHarness = false;
  // The app's one runner of saved-scan saves and opens; none: no saved scan opens.
  std::shared_ptr<SavedScanFileOperation> savedScanFiles;
  // Make the hidden, read-only window of an opened saved scan, and the verified-duplicates window
  // of a root path following `link`. None when headless.
  std::function<std::shared_ptr<CoordinatedWindow>(PreparedSavedScanImport prepared)> makeSavedScanWindow;
  std::function<std::shared_ptr<CoordinatedWindow>(const std::string& rootPath,
                                                   std::shared_ptr<DuplicateAnalysisViewerLink> link)>
      makeDuplicateAnalysisWindow;
  // The window that has the keyboard focus, if any.
  std::function<HostedWindowIdentity()> keyWindow;
  std::shared_ptr<WatchFatigueNotifying> watchFatigueNotifier;
  NotificationCenter* notifications = &NotificationCenter::defaultCenter();
  // The bundle whose update metadata the coordinator's update surface reads, and whether this is a
  // Recovery Mode run (which never offers updates).
  BundleInfo bundle{nlohmann::json::object()};
  bool isRecoverySession = false;
  // What each new viewer's model records its events and activity into (both or neither), and
  // where the coordinator's own scan-start and duplicate-analysis events go.
  std::weak_ptr<AnalyticsEventRecorder> analyticsController;
  std::shared_ptr<AnalyticsActivityRecorder> analyticsActivity;
  // A test's view of every scan-start event, whether or not collection is on.
  std::function<void(const AnalyticsEvent::ScanStarted&)> recordAnalytics;
  // A test's view of every duplicate-analysis transition.
  std::function<void(const AnalyticsEvent&)> recordDuplicateAnalysisAnalytics;
};

}  // namespace quorrel
