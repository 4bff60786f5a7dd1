/*
 * Tracks running work in a set and holds relaunch handlers until that set is empty.
 * postponeRelaunch queues a handler only while work is registered. The endWork that empties the
 * set runs the queue synchronously, before its own closing notification.
 */
#include "Quorrel/coordinator/UpdateInstallSafetyGate.h"

#include <algorithm>
#include <utility>

namespace quorrel {

std::string_view UpdateInstallSafetyGate::displayName(Activity activity) {
  switch (activity) {
    case Activity::scan: return "Scan";
    case Activity::duplicateAnalysis: return "Duplicate Analysis";
    case Activity::filesystemMutation: return "Filesystem Action";
  }
  return "Scan";
}

void UpdateInstallSafetyGate::beginWork(Activity activity, const std::string& identifier) {
  activeWork_.insert({activity, identifier});
  notifyReadinessChanged();
}

void UpdateInstallSafetyGate::endWork(Activity activity, const std::string& identifier) {
  activeWork_.erase({activity, identifier});
  runPostponedRelaunchHandlersIfIdle();
  notifyReadinessChanged();
}

bool UpdateInstallSafetyGate::postponeRelaunch(std::function<void()> handler) {
  if (activeWork_.empty()) {
    return false;
  }
  postponedRelaunchHandlers_.push_back(std::move(handler));
  notifyReadinessChanged();
  return true;
}

void UpdateInstallSafetyGate::runPostponedRelaunchHandlersIfIdle() {
  if (!activeWork_.empty() || postponedRelaunchHandlers_.empty()) {
    return;
  }
  // Emptying the member first lets a handler call back into this gate without changing the list
  // being walked or running twice. Idleness is not tested again between handlers.
  const std::vector<std::function<void()>> handlers = std::exchange(postponedRelaunchHandlers_, {});
  notifyReadinessChanged();
  for (const auto& handler : handlers) {
    handler();
  }
}

std::vector<std::string> UpdateInstallSafetyGate::blockingActivityNames() const {
  std::set<Activity> kinds;
  for (const ActiveWork& work : activeWork_) {
    kinds.insert(work.activity);
  }
  std::vector<std::string> names;
  for (const Activity kind : kinds) {
    names.emplace_back(displayName(kind));
  }
  // Enum order would put Scan first; by text, two scans and one mutation give Filesystem Action,
  // Scan.
  std::ranges::sort(names);
  return names;
}

void UpdateInstallSafetyGate::notifyReadinessChanged() const {
  if (relaunchReadinessDidChange) {
    relaunchReadinessDidChange();
  }
}

}  // namespace quorrel
