#pragma once

#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

#include <functional>

namespace quorrel {

struct StatusItemActions {
  std::function<void()> scanLocation;
  std::function<void()> quit;
  std::function<void()> menuInteractionEnded;
};

// The tray icon and its menu: "Scan Location…", then "Quit Quorrel". Tells when the menu closed,
// after the action it sent, if any.
class StatusItemController {
 public:
  explicit StatusItemController(StatusItemActions actions);

  void setVisible(bool visible);
  void setIcon(const QIcon& icon);
  QMenu& menu() { return menu_; }

 private:
  StatusItemActions actions_;
  QMenu menu_;
  QSystemTrayIcon trayIcon_;
};

}  // namespace quorrel
