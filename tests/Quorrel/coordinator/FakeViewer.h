#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Quorrel/coordinator/CoordinatedViewer.h"

namespace quorrel::testing {

// An open viewer whose model answers from fields the test sets. A publication wait is held until
// the test calls publish(); closing only logs, as the window's close path is the test's to run.
class FakeViewer final : public CoordinatedViewer {
 public:
  explicit FakeViewer(std::shared_ptr<CoordinatedVolumeActor> actor, std::string rootPath)
      : actor_(std::move(actor)) {
    state.rootPath = std::move(rootPath);
  }

  CoordinatedViewerScanState state;
  std::optional<VolumePipelineDiagnostics> pipeline;
  std::uint64_t revision = 0;
  std::vector<std::string> calls;
  std::vector<VolumeActorScanStatus> appliedStatuses;
  std::move_only_function<void(Publication)> pendingPublication;

  void publish(Publication publication) { std::exchange(pendingPublication, nullptr)(std::move(publication)); }

  std::shared_ptr<CoordinatedVolumeActor> volumeActor() const override { return actor_; }
  CoordinatedViewerScanState scanState() const override { return state; }
  QuorrelCLIVisualizationDiagnostics cliViewerDiagnostics(Timestamp, std::optional<QuorrelCLIViewerPublicationState> publicationState,
                                                          std::optional<std::string> publicationMessage) const override {
    QuorrelCLIVisualizationDiagnostics diagnostics;
    diagnostics.publicationState = publicationState;
    diagnostics.publicationMessage = std::move(publicationMessage);
    diagnostics.publishedVersion = state.snapshotIndexVersion;
    return diagnostics;
  }
  std::uint64_t presentationRevision() const override { return revision; }
  void waitForCLIVisualizationPublication(int kind, Clock::Duration, std::move_only_function<void(Publication)> reply) override {
    calls.push_back("wait " + std::to_string(kind));
    pendingPublication = std::move(reply);
  }
  std::optional<VolumePipelineDiagnostics> pipelineDiagnostics() const override { return pipeline; }
  void setPipelineDiagnostics(VolumePipelineDiagnostics diagnostics) override { pipeline = std::move(diagnostics); }
  void applyActorStatus(const VolumeActorScanStatus& status) override { appliedStatuses.push_back(status); }
  void close() override { calls.push_back("close"); }

 private:
  std::shared_ptr<CoordinatedVolumeActor> actor_;
};

}  // namespace quorrel::testing
