#pragma once

#include <memory>

#include "Quorrel/app/AppDelegateServices.h"
#include "Quorrel/tray/CoordinatorStatusMenu.h"
#include "Quorrel/tray/StatusMenuController.h"
#include "Quorrel/tray/ui/StatusItemController.h"
#include "platform/observation/ObservationSignal.h"

namespace quorrel {

// The status menu as the delegate sees it: the tray's item over the coordinator, its menu kept
// current by the status menu controller. Whether it shows is the presentation mode's to say.
class TrayStatusMenu final : public StatusMenuPresence {
 public:
  TrayStatusMenu(StatusMenuActions actions, std::shared_ptr<AppCoordinator> coordinator,
                 CoordinatorStatusMenu::AppHooks hooks, Executor& mainQueue,
                 std::function<FeatureGuideMenuPresentation()> featureGuidePresentation);

  void setVisible(bool visible) override;
  void requestUpdateCheck() override;
  StatusItemController& statusItem() { return item_; }

 private:
  StatusMenuActions actions_;
  std::shared_ptr<AppCoordinator> coordinator_;
  CoordinatorStatusMenu menu_;
  StatusItemController item_;
  std::shared_ptr<StatusMenuController> controller_;
  ObservationToken sourcesChanged_;
  ObservationToken handlesChanged_;
};

// "Forget this scan?" with `message`, "Forget Scan" first; `answered(true)` for it.
void askToForgetScan(const std::string& message, std::function<void(bool)> answered);

// Writes a performance report of the recorded spans into `logsFolder` (none: the user has no home
// for logs), off the main queue and under a deadline, then says in an alert where it went or why
// it could not be written.
void savePerformanceReportAndTell(const std::optional<std::string>& logsFolder, Executor& mainQueue,
                                  bool underTestHarness);

// The tray icon: the application icon once it is set, else the installed theme icon of the app.
QIcon appIcon();

}  // namespace quorrel
