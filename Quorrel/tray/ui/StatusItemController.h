#pragma once

#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/tray/StatusItemPort.h"
#include "platform/desktop/ScreenNotchGeometry.h"

namespace quorrel {

// What the status menu reports: it is opening, it closed (Qt reports that before the chosen
// item's action), and an item at any depth was chosen.
struct StatusItemEvents {
  std::function<void()> willOpen;
  std::function<void()> didClose;
  std::function<void(StatusMenuAction, const MenuRepresentedObject&)> chosen;
};

// The app's icon in the desktop's tray with its one menu "Quorrel", whose items are replaced
// from a menu model, never the menu. Qt main thread only; where no tray exists nothing shows,
// and the menu still exists.
class StatusItemController final : public StatusItemPort {
 public:
  explicit StatusItemController(StatusItemEvents events);
  StatusItemController(const StatusItemController&) = delete;
  StatusItemController& operator=(const StatusItemController&) = delete;

  // The tool tip and the menu's accessible name: what scans, if anything.
  void setToolTip(const std::string& text) override;
  void replaceMenuItems(const MenuModel& menu) override;
  void applyItemStates(const MenuModel& menu) override;

  void setVisible(bool visible);
  void setIcon(const QIcon& icon);
  QMenu& menu() { return menu_; }
  const QSystemTrayIcon& trayIcon() const { return trayIcon_; }
  // Where the item shows on screen; none while it is hidden or the tray does not say.
  std::optional<ScreenSpan> frame() const;

  // "MenuBarIcon.png" of the resource folder, else the "tree" symbol ringed to read on any panel,
  // else `fallback`.
  static QIcon statusItemIcon(const std::string& resourceDirectory, const QIcon& fallback);

 private:
  void addItems(QMenu& menu, const std::vector<MenuItem>& items);

  StatusItemEvents events_;
  QMenu menu_;
  QSystemTrayIcon trayIcon_;
  QIcon icon_;  // the item's picture, which never changes with the scans
};

}  // namespace quorrel
