#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Quorrel/tray/StatusMenuCommands.h"
#include "Quorrel/tray/StatusMenuContent.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Executor.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/observation/Published.h"

namespace quorrel {

// The tray's status menu: keeps its one menu's items and the item's tool tip current, and
// carries out what its items ask. Items are never swapped under the user's pointer: opening
// rebuilds the menu, changes while it is open only mark it stale, and it is rebuilt once after
// it closed. The menu's toolkit reports "will open", "an item was chosen" and "did close" (a
// menu may report the close before the choice: both are settled on the main queue's next turn).
// Main queue only.
class StatusMenuController : public std::enable_shared_from_this<StatusMenuController> {
 public:
  struct Dependencies {
    StatusMenuSource& source;
    StatusMenuCommands& commands;
    StatusItemPort& port;
    UserDefaults& defaults;  // the preference session's store (the recovery one in Recovery Mode)
    NotificationCenter& center;
    Executor& mainQueue;
    // The Feature Guide entry, asked again whenever the guide's progress or settings change.
    std::function<FeatureGuideMenuPresentation()> featureGuidePresentation;
    // The update surface's snapshot, which the menu's update item shows; none: not followed.
    Published<SoftwareUpdateSnapshot>* updateSnapshot = nullptr;
  };

  static std::shared_ptr<StatusMenuController> make(Dependencies dependencies);

  // Called with whether an item was chosen, after the status menu closed.
  std::function<void(bool sentAction)> onStatusMenuInteractionEnded;

  void menuWillOpen();
  void menuDidClose();
  // An item of the status menu or of any submenu below it was chosen.
  void perform(StatusMenuAction action, const MenuRepresentedObject& object);

  // The coordinator's scans, sources or viewers changed: the tool tip now, the menu as allowed.
  void sourceChanged();
  // The one rule every content change goes through.
  void refreshMenuContent();
  void requestUpdateCheck();

  const MenuModel& currentMenu() const { return menu_; }
  bool isMenuOpen() const { return isMenuOpen_; }

 private:
  explicit StatusMenuController(Dependencies dependencies);
  void observeSettings();
  void rebuild();
  void refreshRefreshRateState();
  void startWatchingVolume(const VolumeInfo& volume);
  void confirmForgetScan(const std::string& rootURL);
  void forgetAuthorization(const AuthorizedRoot::ID& id);
  void toggleSafeMode();
  // Runs `work` with this controller on the main queue's next turn, unless it is gone.
  void later(std::function<void(StatusMenuController&)> work);

  Dependencies dependencies_;
  MenuModel menu_;
  FeatureGuideMenuPresentation featureGuide_;
  bool isMenuOpen_ = false;
  bool needsContentRefresh_ = false;
  bool statusMenuSentAction_ = false;
  std::vector<NotificationObserverToken> observers_;
  ObservationToken updateSnapshotObserver_;
};

}  // namespace quorrel
