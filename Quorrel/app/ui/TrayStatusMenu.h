#pragma once

#include <memory>

#include "Quorrel/app/AppDelegateServices.h"
#include "Quorrel/menubar/ui/StatusItemController.h"

namespace quorrel {

// The status menu as the delegate sees it, on the tray's status item.
class TrayStatusMenu final : public StatusMenuPresence {
 public:
  explicit TrayStatusMenu(StatusMenuActions actions);

  void setVisible(bool visible) override { controller_.setVisible(visible); }

 private:
  StatusItemController controller_;
};

// The tray icon: the application icon once it is set, else the installed theme icon of the app.
QIcon appIcon();

}  // namespace quorrel
