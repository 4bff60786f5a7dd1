#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Quorrel/viewer/ui/ViewerWindowController.h"

namespace quorrel {

// The app's open viewer windows, one per scan root: opening a root that has one brings it to the
// front. A closed window is let go on the next turn of the main queue. Main queue only.
class ViewerWindows {
 public:
  explicit ViewerWindows(ViewerWindowController::Services services) : services_(std::move(services)) {}
  ~ViewerWindows();
  ViewerWindows(const ViewerWindows&) = delete;
  ViewerWindows& operator=(const ViewerWindows&) = delete;

  // A window following `actor`, which its owner (the coordinator) keeps and shuts down.
  // `created` hears a new window once it shows; `closed` once it closed.
  void open(const std::string& rootPath, std::shared_ptr<CoordinatedVolumeActor> actor, bool isSnapshotTier,
            std::optional<ScanRootKind> rootKind, std::function<void(ViewerWindowController&)> created = {},
            std::function<void()> closed = {});
  ViewerWindowController* find(const std::string& rootPath) const;
  std::size_t count() const { return windows_.size(); }

 private:
  ViewerWindowController::Services services_;
  std::map<std::string, std::unique_ptr<ViewerWindowController>> windows_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quorrel
