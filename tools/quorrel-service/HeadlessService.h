#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/Task.h"

namespace quorrel {

class AnalyticsController;
class AppCoordinator;
class GrowthBaselineUpkeep;
class QuorrelCLIService;

// The app's command-line road without its windows: the real app coordinator scanning one folder,
// the local CLI service the `quorrel` tool reaches, and the upkeep of the stored starting scans.
// Lives on the main queue.
class HeadlessService {
 public:
  // Nothing once the folder is being scanned, else what failed: the service folder (whose reason
  // is given) or opening the folder.
  using Opened = std::move_only_function<void(std::optional<std::string> failure)>;

  // `serviceDirectory` holds the endpoint descriptor and the owner lock. A Recovery launch has no
  // analytics, as in the app.
  HeadlessService(MainQueue& mainQueue, std::string serviceDirectory, bool isRecoverySession);
  ~HeadlessService();

  // Starts the coordinator and the service, then opens `folder` as the command line would.
  void start(std::string folder, Opened opened);
  // Stops the listener, removes the descriptor and gives the lock up, then shuts the coordinator
  // down; `done` runs on the main queue when all of it is over.
  void shutDown(Task done);

 private:
  std::shared_ptr<AppCoordinator> coordinator_;
  std::shared_ptr<AnalyticsController> analytics_;
  std::shared_ptr<QuorrelCLIService> service_;
  std::unique_ptr<GrowthBaselineUpkeep> growthUpkeep_;  // none without a home folder
};

}  // namespace quorrel
