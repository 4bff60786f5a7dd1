#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/analytics/AnalyticsEvent.h"
#include "Quorrel/coordinator/CoordinatedViewer.h"
#include "Quorrel/viewer/model/ViewerTask.h"
#include "core/index/tree/IndexNodeView.h"
#include "platform/dispatch/Executor.h"

namespace quorrel {

class CoordinatedVolumeActor;
class ViewerAnalytics;
class ViewerToasts;

// A viewer's rescans: the whole scan again, or chosen items re-read by the volume actor, each
// once the app allows it. The app's hooks may veto a rescan (Safety settings), may answer later
// (the user may be asked) and hear what a targeted rescan came to; without hooks a rescan goes
// ahead. Main queue only.
class ViewerRescans {
 public:
  static constexpr std::string_view rescanPausedText = "This scan remains paused in Safety settings.";
  using RescanPermission = ViewerScanCrashLoopHooks::Answer;

  // What the rescans read of their window and tell it; each must outlive the rescans.
  struct Surroundings {
    Executor& mainQueue;
    std::shared_ptr<CoordinatedVolumeActor> volumeActor;  // none for a saved scan: nothing is rescanned
    std::string rootPath;
    // The owner's lifetime: a reply that comes after it finds nothing to do.
    std::function<std::weak_ptr<const void>()> lifetime;
    std::function<std::optional<IndexNodeView>(std::string_view path)> node;  // in the tree shown
    std::function<bool()> isScanSettled;      // complete, no recovery under way
    std::function<bool()> isVolumeAvailable;
    std::function<void()> scanStateDidChange;  // a full rescan begins
    std::function<void(ViewerTask)> trackTask;  // the newest task of the window's actions
    std::function<std::string(std::int64_t)> formattedCount;
    ViewerAnalytics& analytics;
    ViewerToasts& toasts;
  };

  explicit ViewerRescans(Surroundings surroundings);
  ViewerRescans(const ViewerRescans&) = delete;
  ViewerRescans& operator=(const ViewerRescans&) = delete;

  // The app's hooks; they replace any installed before.
  void installScanCrashLoopHooks(ViewerScanCrashLoopHooks hooks);

  // Restarts the whole scan once allowed; `started` hears whether it did.
  void rescan(AnalyticsEvent::ScanSource source = AnalyticsEvent::ScanSource::userInterface,
              std::move_only_function<void(bool started)> started = nullptr);
  bool canRescan(std::string_view path) const;
  std::string rescanActionTitle(std::string_view path) const;
  void rescanItem(std::string_view path);
  void rescanItems(const std::vector<std::string>& paths);
  // The targeted rescans once allowed.
  void startItemRescan(const std::string& path);
  void startItemsRescan(std::vector<std::string> eligible);

 private:
  // Runs `start` once the app's hook allows a targeted rescan of `paths`; a veto says so.
  void askToBeginTargetedScan(const std::vector<std::string>& paths, std::function<void()> start);

  const Surroundings surroundings_;
  ViewerScanCrashLoopHooks hooks_;
};

}  // namespace quorrel
