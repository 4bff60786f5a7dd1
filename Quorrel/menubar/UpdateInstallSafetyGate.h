#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace quorrel {

// Holds an update's relaunch while work that must not be cut short runs: scans, duplicate
// analyses, file changes. Owners insert and remove their work directly and then tell the gate's
// observer; a relaunch postponed meanwhile runs once nothing is left. Main queue only.
class UpdateInstallSafetyGate {
 public:
  enum class Activity { scan, duplicateAnalysis, filesystemMutation };
  struct ActiveWork {
    Activity activity = Activity::scan;
    std::string identifier;  // for a scan, the root's path
    friend auto operator<=>(const ActiveWork&, const ActiveWork&) = default;
  };

  std::set<ActiveWork> activeWork;
  // Told after each change of the active work.
  std::function<void()> relaunchReadinessDidChange;

  void postponeRelaunch(std::function<void()> handler) { postponedRelaunchHandlers_.push_back(std::move(handler)); }

  // Runs and forgets the postponed relaunch handlers once no work is active.
  void runPostponedRelaunchHandlersIfIdle() {
    if (!activeWork.empty()) {
      return;
    }
    std::vector<std::function<void()>> handlers = std::move(postponedRelaunchHandlers_);
    postponedRelaunchHandlers_.clear();
    for (const auto& handler : handlers) {
      handler();
    }
  }

  void notifyReadinessChanged() const {
    if (relaunchReadinessDidChange) {
      relaunchReadinessDidChange();
    }
  }

 private:
  std::vector<std::function<void()>> postponedRelaunchHandlers_;
};

}  // namespace quorrel
