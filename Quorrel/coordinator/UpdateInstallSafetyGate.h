#pragma once

#include <array>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Holds an update's relaunch while work that must not be cut short runs: scans, duplicate
// analyses, file changes. Work is registered by kind and identifier, not counted; a relaunch
// postponed meanwhile runs once the last work ends. Main queue only.
class UpdateInstallSafetyGate {
 public:
  enum class Activity { scan, duplicateAnalysis, filesystemMutation };
  struct ActiveWork {
    Activity activity = Activity::scan;
    std::string identifier;  // for a scan, the root's path
    friend auto operator<=>(const ActiveWork&, const ActiveWork&) = default;
  };

  static std::string_view displayName(Activity activity);

  // Told after every change of the registered work or of the held relaunch handlers.
  std::function<void()> relaunchReadinessDidChange;

  const std::set<ActiveWork>& activeWork() const { return activeWork_; }

  // Registers the pair (once, however often it begins).
  void beginWork(Activity activity, const std::string& identifier);
  // Removes the pair, runs the held relaunches when nothing is left, and tells the observer even
  // when the pair was never registered.
  void endWork(Activity activity, const std::string& identifier);
  // False, storing nothing, when no work runs (relaunch now); else holds `handler` until the last
  // work ends and answers true.
  bool postponeRelaunch(std::function<void()> handler);
  // Runs the held relaunch handlers once each, in the order held, once no work is left.
  void runPostponedRelaunchHandlersIfIdle();
  // The display names of the kinds of work running, each kind once, sorted.
  std::vector<std::string> blockingActivityNames() const;

 private:
  void notifyReadinessChanged() const;

  std::set<ActiveWork> activeWork_;
  std::vector<std::function<void()>> postponedRelaunchHandlers_;
};

template <>
struct RawValueNames<UpdateInstallSafetyGate::Activity> {
  static constexpr std::array<std::string_view, 3> names{"scan", "duplicateAnalysis", "filesystemMutation"};
};

}  // namespace quorrel
