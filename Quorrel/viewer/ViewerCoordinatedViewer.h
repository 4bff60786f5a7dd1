#pragma once

#include <functional>
#include <memory>

#include "Quorrel/coordinator/CoordinatedViewer.h"

namespace quorrel {

class ViewerViewModel;

// A viewer window as the coordinator sees it: its actor, its model's scan state and redraw
// figures, and closing it. Holds the model weakly: a closed window's model answers as empty.
// Main queue only.
class ViewerCoordinatedViewer final : public CoordinatedViewer {
 public:
  ViewerCoordinatedViewer(std::shared_ptr<CoordinatedVolumeActor> actor, std::weak_ptr<ViewerViewModel> model,
                          std::function<void()> closeWindow);

  std::shared_ptr<CoordinatedVolumeActor> volumeActor() const override { return actor_; }
  CoordinatedViewerScanState scanState() const override;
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
  void close() override;

 private:
  const std::shared_ptr<CoordinatedVolumeActor> actor_;
  const std::weak_ptr<ViewerViewModel> model_;
  const std::function<void()> closeWindow_;
};

}  // namespace quorrel
