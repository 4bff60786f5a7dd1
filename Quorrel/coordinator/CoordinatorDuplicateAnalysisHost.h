#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Quorrel/coordinator/AppCoordinator.h"
#include "Quorrel/duplicates/DuplicateAnalysisHost.h"

namespace quorrel {

// The duplicates windows' view of the app coordinator. The coordinator owns the duplicate jobs
// for its whole life and outlives every window; the adapter still holds it weakly, so a window
// closing during shutdown neither keeps it nor reaches a gone one.
class CoordinatorDuplicateAnalysisHost final : public DuplicateAnalysisHost {
 public:
  using FileAction = std::function<void(const std::string& path)>;

  // `preview` is the app's preview panel, `reveal` the file manager's.
  CoordinatorDuplicateAnalysisHost(const std::shared_ptr<AppCoordinator>& coordinator, FileAction preview,
                                   FileAction reveal);

  DuplicateAnalysisCoordinator& duplicateAnalysisCoordinator() override { return *jobs_; }
  DuplicateVolumeSources volumeSources() const override;
  std::string canonicalRootPath(const std::string& rootURL) const override;
  ObservationToken observeChanges(std::function<void()> changed) override;
  void startDuplicateAnalysis(const std::vector<std::string>& rootPaths,
                              const DuplicateAnalysisConfiguration& configuration,
                              std::function<void(std::optional<std::string> refusal)> reply) override;
  void revealDuplicateFile(const std::string& path, const std::string& accessRootPath,
                           std::function<void(std::optional<std::string> failure)> reply) override;
  void previewDuplicateFile(const std::string& path) override;
  void ensureVolumeActor(const VolumeInfo& volume) override;

 private:
  std::weak_ptr<AppCoordinator> coordinator_;
  // The coordinator's own jobs, kept alive with the window that shows them.
  std::shared_ptr<DuplicateAnalysisCoordinator> jobs_;
  FileAction preview_;
  FileAction reveal_;
};

}  // namespace quorrel
