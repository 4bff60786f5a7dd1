#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Quorrel/coordinator/CoordinatedViewer.h"

namespace quorrel::testing {

// An open viewer whose model answers from fields the test sets. A publication wait is held until
// the test calls publish(); closing only logs, as the window's close path is the test's to run
// (windowWillClose()). Its window is `window` (none: it has none) at `frame`.
class FakeViewer final : public CoordinatedViewer {
 public:
  explicit FakeViewer(std::shared_ptr<CoordinatedVolumeActor> actor, std::string rootPath)
      : actor_(std::move(actor)) {
    state.rootPath = std::move(rootPath);
  }

  CoordinatedViewerScanState state;
  std::optional<PrimaryVisualizationCompleteness> completeness;
  std::optional<VolumePipelineDiagnostics> pipeline;
  std::uint64_t revision = 0;
  std::vector<std::string> calls;        // of the model, and closing the window
  std::vector<std::string> windowCalls;  // showing, fronting and handing over the window
  std::vector<VolumeActorScanStatus> appliedStatuses;
  std::move_only_function<void(Publication)> pendingPublication;

  ViewerScanCrashLoopHooks hooks;  // as the coordinator installed them
  std::shared_ptr<DuplicateAnalysisViewer> model;  // what a duplicates window follows
  std::optional<CoordinatedViewerAnalytics> analytics;  // as the coordinator attached them
  const AccessWaitTracker* accessWaitTracker = nullptr;  // the one the model mirrors
  std::shared_ptr<int> window;
  WindowRect frame;
  std::function<void()> onClose;

  void publish(Publication publication) { std::exchange(pendingPublication, nullptr)(std::move(publication)); }
  void windowWillClose() {
    if (onClose) {
      std::exchange(onClose, nullptr)();
    }
  }

  std::string rootPath() const override { return state.rootPath; }
  std::shared_ptr<DuplicateAnalysisViewer> duplicateAnalysisViewer() const override { return model; }
  void attachAnalytics(CoordinatedViewerAnalytics attached) override { analytics = std::move(attached); }
  void observeAccessWaitTracker(const AccessWaitTracker& tracker) override { accessWaitTracker = &tracker; }
  void showWindow() override { windowCalls.push_back("show"); }
  void navigateToRoot() override { windowCalls.push_back("navigateToRoot"); }
  std::optional<DetachedHostedWindow> detachWindow() override {
    windowCalls.push_back("detach");
    if (!window) {
      return std::nullopt;
    }
    return DetachedHostedWindow{std::exchange(window, nullptr), frame};
  }
  void adoptWindow(DetachedHostedWindow adopted) override {
    windowCalls.push_back("adopt");
    window = std::static_pointer_cast<int>(adopted.window);
    frame = adopted.frame;
  }
  HostedWindowIdentity windowIdentity() const override { return window.get(); }
  void closeWindow() override { calls.push_back("close"); }
  void bringToFront() override { windowCalls.push_back("front"); }
  void setOnWindowWillClose(std::function<void()> closed) override { onClose = std::move(closed); }

  std::shared_ptr<CoordinatedVolumeActor> volumeActor() const override { return actor_; }
  CoordinatedViewerScanState scanState() const override { return state; }
  std::optional<PrimaryVisualizationCompleteness> primaryCompleteness() override { return completeness; }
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
  void installScanCrashLoopHooks(ViewerScanCrashLoopHooks given) override { hooks = std::move(given); }
  // As the model does: asks the restart hook, then rescans the actor.
  void restartScan(AnalyticsEvent::ScanSource source, std::move_only_function<void(bool started)> started) override {
    auto proceed = [this, started = std::move(started)](bool allowed) mutable {
      calls.push_back(allowed ? "restartScan" : "restartScan refused");
      if (allowed && actor_) {
        actor_->rescan(inline_, [] {});
      }
      started(allowed);
    };
    if (hooks.willRestartScan) {
      hooks.willRestartScan(source, std::move(proceed));
    } else {
      proceed(true);
    }
  }

 private:
  // Runs what the actor answers at once: the fake's rescan answer carries nothing.
  struct InlineExecutor final : Executor {
    void post(Task task) override { task(); }
  };
  InlineExecutor inline_;
  std::shared_ptr<CoordinatedVolumeActor> actor_;
};

}  // namespace quorrel::testing
