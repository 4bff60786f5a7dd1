#pragma once

#include <string>

#include "Quorrel/tray/MenuModel.h"

namespace quorrel {

// The tray's status item as the status menu controller drives it: its tool tip and the items of
// its one menu (replaced, never the menu itself). The app's is a tray icon; a test's records.
class StatusItemPort {
 public:
  virtual ~StatusItemPort() = default;
  virtual void setToolTip(const std::string& text) = 0;
  // Replaces every item of the menu with `menu`'s, which stays alive until the next call.
  virtual void replaceMenuItems(const MenuModel& menu) = 0;
  // Moves the check marks of the items already shown to `menu`'s (same layout).
  virtual void applyItemStates(const MenuModel& menu) = 0;
};

}  // namespace quorrel
