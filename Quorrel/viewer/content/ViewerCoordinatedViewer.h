#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "Quorrel/coordinator/CoordinatedViewer.h"

namespace quorrel {

class ViewerViewModel;

// A viewer window as the coordinator sees it: its actor, its model's scan state and redraw
// figures, and the window's controller, which it keeps. Holds the model weakly: a closed
// window's model answers as empty. Main queue only.
class ViewerCoordinatedViewer final : public CoordinatedViewer {
 public:
  ViewerCoordinatedViewer(std::shared_ptr<CoordinatedVolumeActor> actor, std::weak_ptr<ViewerViewModel> model,
                          std::string rootPath, std::shared_ptr<ViewerWindowHosting> window);

  std::shared_ptr<CoordinatedVolumeActor> volumeActor() const override { return actor_; }
  CoordinatedViewerScanState scanState() const override;
  std::optional<PrimaryVisualizationCompleteness> primaryCompleteness() override;
  QuorrelCLIVisualizationDiagnostics cliViewerDiagnostics(
      Timestamp capturedAt, std::optional<QuorrelCLIViewerPublicationState> publicationState,
      std::optional<std::string> publicationMessage) const override;
  std::uint64_t presentationRevision() const override;
  // Shows the kind; the picture itself is not published by this window yet, so the answer is
  // "unsupported" at once.
  void waitForCLIVisualizationPublication(int kind, Clock::Duration timeout,
                                          std::move_only_function<void(Publication)> reply) override;
  std::optional<VolumePipelineDiagnostics> pipelineDiagnostics() const override;
  void setPipelineDiagnostics(VolumePipelineDiagnostics diagnostics) override;
  void applyActorStatus(const VolumeActorScanStatus& status) override;
  void installScanCrashLoopHooks(ViewerScanCrashLoopHooks hooks) override;
  void restartScan(AnalyticsEvent::ScanSource source, std::move_only_function<void(bool started)> started) override;
  std::shared_ptr<DuplicateAnalysisViewer> duplicateAnalysisViewer() const override;
  void attachAnalytics(CoordinatedViewerAnalytics analytics) override;
  void observeAccessWaitTracker(const AccessWaitTracker& tracker) override;
  std::string rootPath() const override { return rootPath_; }
  void navigateToRoot() override;
  std::optional<DetachedHostedWindow> detachWindow() override { return window_->detachWindow(); }
  void adoptWindow(DetachedHostedWindow window) override { window_->adoptWindow(std::move(window)); }
  HostedWindowIdentity windowIdentity() const override { return window_->windowIdentity(); }
  void showWindow() override { window_->showWindow(); }
  void closeWindow() override { window_->closeWindow(); }
  void bringToFront() override { window_->bringToFront(); }
  void setOnWindowWillClose(std::function<void()> closed) override { window_->setOnWindowWillClose(std::move(closed)); }

 private:
  const std::shared_ptr<CoordinatedVolumeActor> actor_;
  const std::weak_ptr<ViewerViewModel> model_;
  const std::string rootPath_;
  const std::shared_ptr<ViewerWindowHosting> window_;
};

}  // namespace quorrel
