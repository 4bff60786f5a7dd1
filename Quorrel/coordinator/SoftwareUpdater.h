#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>

namespace quorrel {

// What the update service asks of an updater: the component that would check the feed, download
// and verify an update and relaunch the app to install it. This build ships none.
class SoftwareUpdater {
 public:
  // The updater's calls back into its owner, all on the main queue.
  class Delegate {
   public:
    virtual ~Delegate() = default;
    // The channel names the next check may offer besides the default one.
    virtual std::set<std::string> allowedChannels() = 0;
    virtual void updateCycleDidFinish() = 0;
    // True holds the relaunch until `continueRelaunch` is called; false relaunches now.
    virtual bool shouldPostponeRelaunch(std::function<void()> continueRelaunch) = 0;
  };

  virtual ~SoftwareUpdater() = default;
  // Scheduled checks run from now on.
  virtual void start() = 0;
  // One check started by the user; it ends with `updateCycleDidFinish`.
  virtual void checkForUpdates() = 0;
  virtual bool automaticallyChecksForUpdates() const = 0;
  virtual void setAutomaticallyChecksForUpdates(bool enabled) = 0;
  // Starts the cycle again shortly, so the next check uses the newly allowed channels.
  virtual void resetUpdateCycleAfterShortDelay() = 0;
};

// Makes an updater, not yet started, that calls back `delegate`.
using SoftwareUpdaterFactory = std::function<std::unique_ptr<SoftwareUpdater>(SoftwareUpdater::Delegate& delegate)>;

}  // namespace quorrel
