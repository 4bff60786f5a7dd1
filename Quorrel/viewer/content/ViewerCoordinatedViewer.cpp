/*
 * Connects the coordinator's calls to one viewer window's model. A call that needs the model locks
 * the weak reference for its own duration, then reads the model's current values or forwards to
 * the part of the model that does the work. Once the model is gone, queries answer with an empty
 * or default value, and calls that only hand something over do nothing. The two calls that take a
 * reply still answer it, so a caller is not left waiting on a closed window.
 */
#include "Quorrel/viewer/content/ViewerCoordinatedViewer.h"

#include <utility>

#include "Quorrel/viewer/model/ViewerViewModel.h"

namespace quorrel {

ViewerCoordinatedViewer::ViewerCoordinatedViewer(std::shared_ptr<CoordinatedVolumeActor> actor,
                                                 std::weak_ptr<ViewerViewModel> model, std::string rootPath,
                                                 std::shared_ptr<ViewerWindowHosting> window)
    : actor_(std::move(actor)), model_(std::move(model)), rootPath_(std::move(rootPath)), window_(std::move(window)) {}

// An empty optional means the model is gone, not that the picture is incomplete.
std::optional<PrimaryVisualizationCompleteness> ViewerCoordinatedViewer::primaryCompleteness() {
  const auto model = model_.lock();
  return model ? std::optional(model->completenessPresentation()) : std::nullopt;
}

CoordinatedViewerScanState ViewerCoordinatedViewer::scanState() const {
  // Returned untouched when the model is gone, so a caller then sees the struct's own defaults,
  // root path included.
  CoordinatedViewerScanState state;
  const auto model = model_.lock();
  if (!model) {
    return state;
  }
  using Phase = CoordinatedViewerScanState::Phase;
  state.rootPath = *model->rootPath;
  // Whatever is neither complete nor aborted is reported as scanning.
  state.phase = *model->scanState == ViewerScanState::complete  ? Phase::complete
                : *model->scanState == ViewerScanState::aborted ? Phase::aborted
                                                                : Phase::scanning;
  // The field stays at its default while no recovery runs. Any activity other than targeted is
  // reported as full.
  if (const auto& activity = *model->recoveryActivity) {
    state.recoveryActivity = *activity == ViewerRecoveryActivity::targeted
                                 ? CoordinatedViewerScanState::Recovery::targeted
                                 : CoordinatedViewerScanState::Recovery::full;
  }
  state.scanProgress = *model->scanProgress;
  state.recoveryProgress = *model->recoveryProgress;
  state.isSnapshotTier = *model->isSnapshotTier;
  state.recoveryTriggers = *model->recoveryTriggers;
  state.scanFailureReason = *model->scanFailureReason;
  state.snapshotIndexVersion = *model->snapshotIndexVersion;
  state.scanCoverage = *model->scanCoverage;
  return state;
}

QuorrelCLIVisualizationDiagnostics ViewerCoordinatedViewer::cliViewerDiagnostics(
    Timestamp capturedAt, std::optional<QuorrelCLIViewerPublicationState> publicationState,
    std::optional<std::string> publicationMessage) const {
  // The model describes itself; a closed window's model says only what the caller knows.
  if (const auto model = model_.lock()) {
    return model->cliControl().diagnostics(capturedAt, publicationState, std::move(publicationMessage));
  }
  // Only the two publication fields are filled here; capturedAt goes unused on this path.
  QuorrelCLIVisualizationDiagnostics diagnostics;
  diagnostics.publicationState = publicationState;
  diagnostics.publicationMessage = std::move(publicationMessage);
  return diagnostics;
}

std::uint64_t ViewerCoordinatedViewer::presentationRevision() const {
  const auto model = model_.lock();
  // 0 covers two cases a caller cannot tell apart: the model is gone, or it has no presentation
  // revision yet.
  return model ? model->presentationIntake().lastPresentationRevision().value_or(0) : 0;
}

void ViewerCoordinatedViewer::waitForCLIVisualizationPublication(int kind, Clock::Duration timeout,
                                                                 std::move_only_function<void(Publication)> reply) {
  const auto model = model_.lock();
  // The kind arrives as a plain index into allVisualizationKinds, so the range is checked before
  // the cast below. A negative number such as -1 would otherwise turn into a huge unsigned index.
  if (!model || kind < 0 || kind >= static_cast<int>(allVisualizationKinds.size())) {
    // This answer is given before the function returns, so a caller must be ready for its reply to
    // run inside the call.
    reply({QuorrelCLIViewerPublicationState::unavailable, std::nullopt});
    return;
  }
  // The model keeps its reply copyable; the coordinator's moves, so it is shared between them.
  auto shared = std::make_shared<std::move_only_function<void(Publication)>>(std::move(reply));
  // The callback captures only the shared reply, not this object, so it can still answer after
  // this object is destroyed. The outcome comes by value, which lets its message be moved out.
  model->cliControl().waitForVisualizationPublication(allVisualizationKinds[static_cast<std::size_t>(kind)], timeout,
                                            [shared](ViewerViewModel::CLIPublicationOutcome outcome) {
                                              (*shared)({outcome.state, std::move(outcome.message)});
                                            });
}

std::optional<VolumePipelineDiagnostics> ViewerCoordinatedViewer::pipelineDiagnostics() const {
  const auto model = model_.lock();
  return model ? std::optional(model->presentationIntake().pipelineDiagnostics()) : std::nullopt;
}

void ViewerCoordinatedViewer::setPipelineDiagnostics(VolumePipelineDiagnostics diagnostics) {
  if (const auto model = model_.lock()) {
    model->presentationIntake().setPipelineDiagnostics(std::move(diagnostics));
  }
}

void ViewerCoordinatedViewer::applyActorStatus(const VolumeActorScanStatus& status) {
  if (const auto model = model_.lock()) {
    model->applyActorStatus(status);
  }
}

void ViewerCoordinatedViewer::navigateToRoot() {
  if (const auto model = model_.lock()) {
    model->navigation().navigateToRoot();
  }
}

std::shared_ptr<DuplicateAnalysisViewer> ViewerCoordinatedViewer::duplicateAnalysisViewer() const {
  // The lock is what gives the result its ownership: the returned pointer addresses the duplicates
  // member but counts as a reference to the whole model. A caller that stores it keeps the model
  // alive, even after the window has let go of it.
  const auto model = model_.lock();
  // Shares the model's ownership: the face lives as long as the model does.
  return model ? std::shared_ptr<DuplicateAnalysisViewer>(model, &model->duplicates()) : nullptr;
}

void ViewerCoordinatedViewer::attachAnalytics(CoordinatedViewerAnalytics analytics) {
  if (const auto model = model_.lock()) {
    model->attachAnalytics(std::move(analytics));
  }
}

void ViewerCoordinatedViewer::observeAccessWaitTracker(const AccessWaitTracker& tracker) {
  if (const auto model = model_.lock()) {
    model->accessWait().observe(tracker);
  }
}

void ViewerCoordinatedViewer::installScanCrashLoopHooks(ViewerScanCrashLoopHooks hooks) {
  if (const auto model = model_.lock()) {
    model->rescans().installScanCrashLoopHooks(std::move(hooks));
  }
}

// The callback either moves on to the rescan or is answered here, never both. It must hold a
// callable, because invoking an empty move_only_function is undefined.
void ViewerCoordinatedViewer::restartScan(AnalyticsEvent::ScanSource source,
                                          std::move_only_function<void(bool started)> started) {
  if (const auto model = model_.lock()) {
    model->rescans().rescan(source, std::move(started));
  } else {
    // With no model nothing can start, and the caller learns so at once.
    started(false);
  }
}

}  // namespace quorrel
