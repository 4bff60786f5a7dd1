#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/access/VolumeInfo.h"
#include "Quorrel/duplicates/DuplicateAnalysisCoordinator.h"
#include "core/analysis/duplicates/DuplicateAnalysisConfiguration.h"
#include "core/volume/records/VolumeActorScanStatus.h"
#include "platform/observation/ObservationToken.h"

namespace quorrel {

// A scan runtime as a duplicates window sees it: its root and the last scan status it reported.
struct DuplicateVolumeHandleStatus {
  std::string rootPath;  // canonical
  std::optional<VolumeActorScanStatus> lastScanStatus;
};

// The volumes a duplicates window can search, as the app knows them now.
struct DuplicateVolumeSources {
  std::vector<VolumeInfo> availableVolumes;
  std::vector<std::string> authorizedRootPaths;  // canonical; only the app-store build has any
  std::vector<DuplicateVolumeHandleStatus> handles;
  bool requiresAuthorization = false;  // the app-store build: a root needs a grant
};

// What a duplicates window needs of the app. The app's coordinator sits above this folder, so the
// window reaches it through this face alone. Main queue only; replies come back on it.
class DuplicateAnalysisHost {
 public:
  virtual ~DuplicateAnalysisHost() = default;

  virtual DuplicateAnalysisCoordinator& duplicateAnalysisCoordinator() = 0;
  virtual DuplicateVolumeSources volumeSources() const = 0;
  // The app's one spelling of a root's path.
  virtual std::string canonicalRootPath(const std::string& rootURL) const = 0;
  // Called after the volumes, the grants or a scan status changed.
  [[nodiscard]] virtual ObservationToken observeChanges(std::function<void()> changed) = 0;

  // Answers with the refusal's sentence, or none when a job was started or reused.
  virtual void startDuplicateAnalysis(const std::vector<std::string>& rootPaths,
                                      const DuplicateAnalysisConfiguration& configuration,
                                      std::function<void(std::optional<std::string> refusal)> reply) = 0;
  // Shows the file in the file manager under its root's access; answers with the failure's sentence.
  virtual void revealDuplicateFile(const std::string& path, const std::string& accessRootPath,
                                   std::function<void(std::optional<std::string> failure)> reply) = 0;
  // The app's preview panel, which reports its own failures.
  virtual void previewDuplicateFile(const std::string& path) = 0;
  // A scan runtime for the volume, unless crash-loop protection holds it or (app-store build) it
  // has no grant. Starts no scan and asks nothing.
  virtual void ensureVolumeActor(const VolumeInfo& volume) = 0;
};

}  // namespace quorrel
