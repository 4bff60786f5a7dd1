/*
 * Answers viewer diagnostics for one root and clears up after its viewer window closes. The caller
 * supplies a runtime sample taken before the operation; select and close each take a second one
 * afterwards and put both into a single control record. Select ends in a callback that discards
 * its result when the two samples describe different runtimes. Close runs straight through and
 * falls back on viewerWindowDidClose when the window is still registered.
 * exactRootDeveloperDiagnostics can carry such a record together with memory and retention
 * figures.
 */
#include <array>
#include <utility>

#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/coordinator/AppCoordinator.h"
#include "core/cliprotocol/QuorrelCLIVisualizationKinds.h"
#include "platform/memory/ProcessFootprintReader.h"

namespace quorrel {
namespace {

// Where the footprint of a runtime sample comes from.
constexpr std::string_view footprintMeasurement = "linux.proc_self_status.rss_anon_shmem_swap";

// Keeps the fraction of a second: 1500 ms after the clock's epoch gives 1.5.
double unixSeconds(Timestamp at) {
  return std::chrono::duration<double>(at.time_since_epoch()).count();
}

// A position in this list is the `kind` number that cliViewerDiagnostics accepts, so the order of
// the names matters to callers.
constexpr const auto& visualizationKindNames = QuorrelCLIVisualizationKinds::rawValues;
constexpr std::string_view noViewerMessage =
    "No production viewer is open for this exact root. Run `quorrel viewer open ROOT` first.";
constexpr std::string_view changedBeforeMessage =
    "The exact-root scan runtime or production viewer changed before publication began.";
// Used when the runtime differs after the wait; the message above covers a mismatch found before
// the wait starts.
constexpr std::string_view changedWhilePendingMessage =
    "The exact-root scan runtime or production viewer changed while publication was pending; the old result was "
    "discarded.";
constexpr std::string_view releasedOnCloseMessage =
    "Closing the viewer also released the completed runtime under the current retention setting.";

// A viewer-control record with its before and after fields filled from the two samples.
QuorrelCLIViewerControlDiagnostics viewerControlRecord(std::string action, const CLIViewerRuntimeSample& before,
                                                       const std::optional<CLIViewerRuntimeSample>& after) {
  QuorrelCLIViewerControlDiagnostics record;
  record.action = std::move(action);
  record.beforeActorInstanceID = before.actorInstanceID;
  record.beforeScanGeneration = before.scanGeneration;
  record.beforeViewerPresent = before.viewerPresent;
  record.beforePresentationRevision = before.presentationRevision;
  // Without a second sample the after fields keep the record's defaults, which tells a vanished
  // runtime from one that was sampled.
  if (after) {
    record.afterActorInstanceID = after->actorInstanceID;
    record.afterScanGeneration = after->scanGeneration;
    record.afterViewerPresent = after->viewerPresent;
    record.afterPresentationRevision = after->presentationRevision;
  }
  return record;
}


}  // namespace

CoordinatedViewer::~CoordinatedViewer() = default;
ViewerWindowHosting::~ViewerWindowHosting() = default;

void AppCoordinator::viewerWindowDidClose(const std::string& rootURL) {
  // The access is noted before the retained-scan limit is enforced below, so the closing counts as
  // a use of this scan when the limit is applied. The viewer is also unregistered before that
  // point.
  noteScanAccessed(rootURL, services_.clock->now());
  viewerRecords_.forgetViewer(rootURL);
  viewerWindows_.removeViewer(rootURL);
  duplicateWindows_.rebindDuplicateAnalysisLinks();
  // A scan whose window just closed may now be one too many to keep.
  enforceRetainedScanLimit();
  scanSourcesChanged_.emit();  // the root has no viewer now
}

VolumeActorScanStatus AppCoordinator::viewerScanStatusSummary(const CoordinatedViewer& viewer) const {
  using Phase = CoordinatedViewerScanState::Phase;
  const CoordinatedViewerScanState state = viewer.scanState();
  // Any phase other than scanning or aborted is reported as complete.
  const VolumeScanState phase = state.phase == Phase::scanning  ? VolumeScanState::scanning
                                : state.phase == Phase::aborted ? VolumeScanState::aborted
                                                                : VolumeScanState::complete;
  std::optional<VolumeScanActivity> activity;
  // A recovery takes precedence over the phase, so a finished scan under repair shows the recovery
  // activity and not the initial one.
  if (state.recoveryActivity) {
    activity = *state.recoveryActivity == CoordinatedViewerScanState::Recovery::targeted
                   ? VolumeScanActivity::targetedRecovery
                   : VolumeScanActivity::fullRecovery;
  } else if (state.phase == Phase::scanning) {
    activity = VolumeScanActivity::initial;
  }
  const VolumeTier tier = state.isSnapshotTier ? VolumeTier::snapshot : VolumeTier::liveLocal;
  // Any activity makes the current state scanning, while the plain phase is passed beside it. A
  // complete scan in targeted recovery thus gives scanning, then complete, then targetedRecovery.
  // Recovery progress likewise replaces scan progress when there is some.
  return VolumeActorScanStatus::make(state.rootPath, tier, activity ? VolumeScanState::scanning : phase, phase, activity,
                                     state.recoveryTriggers, {}, state.scanFailureReason, state.snapshotIndexVersion,
                                     state.recoveryProgress ? state.recoveryProgress : state.scanProgress,
                                     state.scanCoverage);
}

// Yields nothing when the root has no volume actor, even if a viewer is registered for it. A
// missing viewer only leaves the viewer fields empty.
std::optional<CLIViewerRuntimeSample> AppCoordinator::cliViewerRuntimeSample(const std::string& rootURL) {
  const auto viewer = viewerWindows_.viewers().find(rootURL);
  const std::shared_ptr<CoordinatedViewer> open = viewer != viewerWindows_.viewers().end() ? viewer->second : nullptr;
  const std::shared_ptr<CoordinatedVolumeActor> actor = volumeActor(rootURL);
  if (!actor) {
    return std::nullopt;
  }
  CLIViewerRuntimeSample sample;
  sample.actorObjectID = actor;
  if (open) {
    sample.viewerInstanceID = std::weak_ptr<const void>(open);
    sample.presentationRevision = open->presentationRevision();
  }
  // Text that does not parse as a UUID becomes the default Uuid. Runtime comparisons do not depend
  // on this field; they use actorObjectID.
  sample.actorInstanceID = Uuid::fromText(memoryTimeline_.memoryTimelineScanID(actor)).value_or(Uuid{});
  sample.scanGeneration = memoryTimeline_.scanGeneration(actor);
  sample.publishedVersion = actor->publishedVersion();
  sample.viewerPresent = open != nullptr;
  sample.capturedAt = currentTimestamp();
  if (const std::optional<ProcessMemorySnapshot> memory = services_.memoryReader ? services_.memoryReader() : std::nullopt) {
    // Clamped before the unsigned cast, since -1 would otherwise turn into a footprint of nearly
    // 2^64 bytes.
    sample.processPhysicalFootprintBytes = static_cast<std::uint64_t>(std::max<std::int64_t>(memory->usedBytes, 0));
  }
  sample.installedPhysicalMemoryBytes = ProcessFootprintReader::installedMemoryBytes();
  return sample;
}

std::optional<QuorrelCLIExactRootDeveloperDiagnostics> AppCoordinator::exactRootDeveloperDiagnostics(
    const std::string& rootURL, const std::optional<QuorrelCLIViewerControlDiagnostics>& control,
    const std::optional<CLIViewerRuntimeSample>& suppliedSample) {
  const std::optional<CLIViewerRuntimeSample> current = cliViewerRuntimeSample(rootURL);
  // A fresh sample wins, and the supplied one serves only when the runtime is gone, for instance
  // after a close that released it. Both operands are const lvalues of one type, so this refers to
  // one of them without copying.
  const std::optional<CLIViewerRuntimeSample>& chosen = current ? current : suppliedSample;
  if (!chosen) {
    return std::nullopt;
  }
  QuorrelCLIExactRootDeveloperDiagnostics diagnostics;
  diagnostics.capturedAtUnixSeconds = unixSeconds(chosen->capturedAt);
  diagnostics.runtimeSamplePhase =
      current ? QuorrelCLIDiagnosticSamplePhase::postOperation : QuorrelCLIDiagnosticSamplePhase::preOperationFallback;
  diagnostics.runtimePresentAfterOperation = current.has_value();
  diagnostics.exactRootPath = rootURL;
  diagnostics.actorInstanceID = chosen->actorInstanceID;
  diagnostics.scanGeneration = chosen->scanGeneration;
  diagnostics.publishedVersion = chosen->publishedVersion;
  // Taken from the fresh sample alone: with the fallback it is false even if the supplied sample
  // had a viewer, although the identity fields above still describe that earlier runtime.
  diagnostics.viewerPresent = current && current->viewerPresent;
  if (const auto viewer = viewerWindows_.viewer(rootURL)) {
    // The outcome is handed to the viewer only for a select, whereas the message is passed on for
    // any control.
    const bool selected = control && control->action == "select";
    diagnostics.viewer = viewer->cliViewerDiagnostics(
        chosen->capturedAt, selected ? std::optional(control->outcome) : std::nullopt,
        control ? control->message : std::nullopt);
  }
  diagnostics.processPhysicalFootprintBytes = chosen->processPhysicalFootprintBytes;
  diagnostics.installedPhysicalMemoryBytes = chosen->installedPhysicalMemoryBytes;
  diagnostics.processMemoryMeasurement = std::string(footprintMeasurement);
  // The timeline sample has its own recording time, which may differ from capturedAtUnixSeconds.
  if (const std::optional<MemoryTimelineSamplePresentation> sample = memoryTimeline_.controller().developerDiagnosticsSample()) {
    diagnostics.currentTimelineSample = QuorrelCLITimelineSampleDiagnostics{
        .recordedAtUnixSeconds = unixSeconds(sample->recordedAt),
        .processPhysicalFootprintBytes = sample->footprintBytes,
        .processMemoryMeasurement = std::string(footprintMeasurement),
        .totalSystemBytes = sample->totalSystemBytes};
  }
  diagnostics.automaticCompletedScanReleaseEnabled = isAutomaticCompletedScanReleaseEnabled();
  diagnostics.maximumRetainedClosedScans = SettingsStore::maximumRetainedClosedScans(*services_.defaults);
  diagnostics.control = control;
  return diagnostics;
}

void AppCoordinator::cliViewerDiagnostics(const std::string& rootURL, const CLIViewerRuntimeSample& before, int kind,
                                          bool closeViewer, Clock::Duration timeout,
                                          Reply<std::optional<QuorrelCLIViewerControlDiagnostics>> reply) {
  // Handled before the range check, so `kind` is ignored when closing.
  if (closeViewer) {
    reply(cliCloseViewerDiagnostics(rootURL, before));
    return;
  }
  // Guards the array index used in the callback: with N names, 0 to N-1 pass, and -1 or N is
  // answered with no record.
  if (kind < 0 || kind >= static_cast<int>(visualizationKindNames.size())) {
    reply(std::nullopt);
    return;
  }
  // Publication settled: compare the runtime now with the one before, and drop a result that
  // belongs to another one.
  auto answer = [weak = weak_from_this(), rootURL, before, kind,
                 reply = std::move(reply)](CoordinatedViewer::Publication publication) mutable {
    // Held weakly so that a pending wait does not keep the coordinator alive.
    const auto self = weak.lock();
    if (!self) {
      return;
    }
    const std::optional<CLIViewerRuntimeSample> after = self->cliViewerRuntimeSample(rootURL);
    // This overrides whatever the wait reported. If publication settled but the scan generation
    // went from 4 to 5 meanwhile, the outcome becomes unavailable.
    if (!after || !before.describesSameRuntime(*after)) {
      publication = {QuorrelCLIViewerPublicationState::unavailable, std::string(changedWhilePendingMessage)};
    }
    QuorrelCLIViewerControlDiagnostics record = viewerControlRecord("select", before, after);
    record.requestedKind = std::string(visualizationKindNames[static_cast<std::size_t>(kind)]);
    record.outcome = publication.state;
    record.message = std::move(publication.message);
    reply(std::move(record));
  };
  // Early exits also go through `answer`, so their records carry the same before and after fields
  // as a completed wait.
  if (!before.viewerPresent) {
    answer({QuorrelCLIViewerPublicationState::absent, std::string(noViewerMessage)});
    return;
  }
  const auto viewer = viewerWindows_.viewers().find(rootURL);
  // The root may have gained another viewer or actor since the first sample, so both objects are
  // checked by identity and not by path.
  if (viewer == viewerWindows_.viewers().end() || !before.isOf(viewer->second->volumeActor(), viewer->second)) {
    answer({QuorrelCLIViewerPublicationState::unavailable, std::string(changedBeforeMessage)});
    return;
  }
  // `answer` owns the reply and is moved away here, so nothing may use either after this call.
  viewer->second->waitForCLIVisualizationPublication(kind, timeout, std::move(answer));
}

QuorrelCLIViewerControlDiagnostics AppCoordinator::cliCloseViewerDiagnostics(const std::string& rootURL,
                                                                             const CLIViewerRuntimeSample& before) {
  if (const auto viewer = viewerWindows_.viewer(rootURL)) {
    // This reference keeps the viewer alive while closeWindow runs, even if closing removes it
    // from the registry.
    const std::shared_ptr<CoordinatedViewer> closing = viewer;
    closing->closeWindow();
    // Runs the clean-up only if closing has not already unregistered this viewer. Comparing the
    // objects spares a different viewer registered for the same root in the meantime.
    if (const auto still = viewerWindows_.viewer(rootURL); still && still == closing) {
      viewerWindowDidClose(rootURL);
    }
  }
  // Sampled after the clean-up, because enforcing the retained-scan limit there can release the
  // actor.
  const std::optional<CLIViewerRuntimeSample> after = cliViewerRuntimeSample(rootURL);
  QuorrelCLIViewerControlDiagnostics record = viewerControlRecord("close", before, after);
  // Settled means that the runtime outlived the close. With no viewer open, the close has nothing
  // to do and is still settled if the actor exists.
  record.outcome = after ? QuorrelCLIViewerPublicationState::settled : QuorrelCLIViewerPublicationState::unavailable;
  if (!after) {
    record.message = std::string(releasedOnCloseMessage);
  }
  return record;
}

}  // namespace quorrel
