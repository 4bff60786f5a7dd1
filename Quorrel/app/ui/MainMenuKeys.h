#pragma once

#include <QObject>

#include <functional>

#include "Quorrel/app/MainMenuModel.h"

class QWidget;

namespace quorrel {

// The main menu's keys in the app's windows that carry no menu bar of their own (the picker, the
// settings, the Feature Guide, the analysis windows…): the desktop has no menu shared by every
// window, so without them Ctrl+, or Ctrl+Q would work in a viewer and nowhere else. Each such
// window gets, as it is first shown, the keys of the application's and the delegate's commands
// and Close Window and Minimize; a key the window already uses for something of its own is left
// to it. Dialogs and popups get none. Main thread only.
class MainMenuKeys final : public QObject {
 public:
  explicit MainMenuKeys(std::function<void(AppMenuCommand)> perform);
  ~MainMenuKeys() override;

  // Gives `window` the keys now, as its first show would; nothing for a window that has them
  // already or has a main menu bar.
  void equip(QWidget& window) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void(AppMenuCommand)> perform_;
};

}  // namespace quorrel
