#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/coordinator/CoordinatedVolumeActor.h"
#include "Quorrel/diagnostics/MemoryTimelineController.h"
#include "Quorrel/diagnostics/MemoryTimelineWindowHosting.h"
#include "Quorrel/diagnostics/MemoryTimelineWindowViewModel.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/memory/ProcessMemory.h"
#include "platform/notifications/NotificationCenter.h"

namespace quorrel {

struct AppCoordinatorServices;

// The coordinator's memory timeline: the controller, the timeline name and last scan generation
// of each actor it heard of, the one Memory Timeline window and the observer of the debug setting
// that turns collection on and off. Main queue only.
class CoordinatorMemoryTimeline {
 public:
  using Actor = std::shared_ptr<CoordinatedVolumeActor>;

  explicit CoordinatorMemoryTimeline(const AppCoordinatorServices& services);

  MemoryTimelineController& controller() { return controller_; }
  const MemoryTimelineController& controller() const { return controller_; }

  // Collection follows the debug-diagnostics setting; on, `activeActors` are the open scans.
  void applyMemoryTimelineSetting(const std::vector<Actor>& activeActors);
  // Runs `changed` on the main queue each time the debug settings change, until stop().
  void installMemoryTimelineSettingsObserver(std::function<void()> changed);

  // The actor's timeline name, made on first use.
  std::string memoryTimelineScanID(const Actor& actor);
  // Follows one status of the actor into the timeline.
  void recordScanStatus(const Actor& actor, std::int64_t scanGeneration, const VolumeActorScanStatus& status,
                        bool isAvailable);
  // The actor's last scan generation the timeline saw; 0 before any.
  std::uint64_t scanGeneration(const Actor& actor) const;
  // The actor's scan leaves the timeline (its runtime was released).
  void endMemoryTimelineScan(const Actor& actor);
  // What the timeline takes the status for: none while the initial scan has not started.
  static std::optional<CompletenessScanLifecycle> memoryTimelineLifecycle(const VolumeActorScanStatus& status,
                                                                         bool isAvailable);

  // The one Memory Timeline window, made on first use and observing again on each show.
  void showMemoryTimelineWindow();
  bool hasMemoryTimelineWindow() const { return window_.has_value(); }
  // Closes the window and lets it go, so the next show makes a new one.
  void closeMemoryTimelineWindow();

  // Forgets every scan, stops observing the setting and switches collection off.
  void stop();

 private:
  using ActorKey = std::weak_ptr<CoordinatedVolumeActor>;
  template <class Value>
  using ActorMap = std::map<ActorKey, Value, std::owner_less<ActorKey>>;
  struct Window {
    std::shared_ptr<MemoryTimelineWindowViewModel> viewModel;
    std::shared_ptr<MemoryTimelineWindowHosting> window;
  };

  // The timeline's reader over the coordinator's memory reader.
  static MemoryTimelineController::Reader memoryTimelineReader(
      std::function<std::optional<ProcessMemorySnapshot>()> memoryReader);

  Executor& mainQueue_;
  std::shared_ptr<UserDefaults> defaults_;
  NotificationCenter& notifications_;
  std::function<std::shared_ptr<MemoryTimelineWindowHosting>(std::shared_ptr<MemoryTimelineWindowViewModel>)>
      makeWindow_;
  bool underTestHarness_;
  MemoryTimelineController controller_;
  std::optional<NotificationObserverToken> settingsObserver_;
  ActorMap<std::string> scanIDs_;
  ActorMap<std::int64_t> scanGenerations_;
  std::optional<Window> window_;
};

}  // namespace quorrel
