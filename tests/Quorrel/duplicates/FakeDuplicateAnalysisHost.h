/*
 * Stands in for the application behind a duplicates window. Calls from the window end up in public
 * vectors that a test reads afterwards, and the volumes it reports come from a field the test
 * fills. Start requests wait for the test to call their stored reply, while a reveal is answered
 * at once with whatever failure the test has set.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/duplicates/DuplicateAnalysisHost.h"
#include "platform/observation/ObservationSignal.h"

namespace quorrel::testing {

// The app as a duplicates window sees it, with the test's jobs keeper and volumes; requests are
// recorded and answered when the test says so.
class FakeDuplicateAnalysisHost final : public DuplicateAnalysisHost {
 public:
  // Shares ownership of the coordinator, so the reference handed out below stays valid as long as
  // this host lives.
  explicit FakeDuplicateAnalysisHost(std::shared_ptr<DuplicateAnalysisCoordinator> jobs) : jobs_(std::move(jobs)) {}

  struct StartRequest {
    std::vector<std::string> rootPaths;
    DuplicateAnalysisConfiguration configuration;
    std::function<void(std::optional<std::string>)> reply;
  };

  DuplicateAnalysisCoordinator& duplicateAnalysisCoordinator() override { return *jobs_; }
  DuplicateVolumeSources volumeSources() const override { return sources; }
  std::string canonicalRootPath(const std::string& rootURL) const override {
    // Takes off one trailing slash: "/srv/" becomes "/srv". The size check keeps "/" from turning
    // into an empty string.
    return rootURL.size() > 1 && rootURL.ends_with('/') ? rootURL.substr(0, rootURL.size() - 1) : rootURL;
  }
  ObservationToken observeChanges(std::function<void()> changed) override {
    return changes.subscribe([changed = std::move(changed)] { changed(); });
  }
  void startDuplicateAnalysis(const std::vector<std::string>& rootPaths,
                              const DuplicateAnalysisConfiguration& configuration,
                              std::function<void(std::optional<std::string>)> reply) override {
    // The paths and configuration are copied, since the caller's references may be gone by the
    // time a test looks at the request.
    starts.push_back({rootPaths, configuration, std::move(reply)});
  }
  void revealDuplicateFile(const std::string& path, const std::string& accessRootPath,
                           std::function<void(std::optional<std::string>)> reply) override {
    reveals.push_back(path + " in " + accessRootPath);
    // An empty revealFailure reports success.
    reply(revealFailure);
  }
  void previewDuplicateFile(const std::string& path) override { previews.push_back(path); }
  void ensureVolumeActor(const VolumeInfo& volume) override { ensuredVolumes.push_back(volume.rootURL); }

  // A root whose scan is complete.
  void addReadyRoot(const std::string& path) {
    // Adds both the volume and its scan status, but does not fire the change signal. Call it
    // before the window is made, or signal the change afterwards.
    VolumeInfo volume;
    volume.rootURL = path;
    // The last path component, so "/data/Fotos" is named "Fotos". For "/" that component would be
    // empty.
    volume.name = path == "/" ? "System" : path.substr(path.rfind('/') + 1);
    sources.availableVolumes.push_back(volume);
    VolumeActorScanStatus status;
    status.scanState = VolumeScanState::complete;
    status.initialScanState = VolumeScanState::complete;
    sources.handles.push_back({path, status});
  }

  DuplicateVolumeSources sources;
  ObservationSignal<> changes;
  std::vector<StartRequest> starts;
  std::vector<std::string> reveals;
  std::optional<std::string> revealFailure;
  std::vector<std::string> previews;
  std::vector<std::string> ensuredVolumes;

 private:
  std::shared_ptr<DuplicateAnalysisCoordinator> jobs_;
};

}  // namespace quorrel::testing
