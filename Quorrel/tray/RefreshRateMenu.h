#pragma once

#include "Quorrel/preferences/UIRefreshRate.h"
#include "Quorrel/tray/MenuModel.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/notifications/NotificationCenter.h"

namespace quorrel {

// The status menu's "Visualization Update Limit": the refresh rate and the adaptive Watch
// cadence, chosen without opening the settings.
inline constexpr std::string_view refreshRateMenuTitle = "Visualization Update Limit";
inline constexpr std::string_view adaptiveCadenceItemTitle = "Adapt update rate to redraw cost";

// The two settings the submenu shows, as stored (an absent rate reads as standard, an absent
// cadence switch as on).
struct RefreshRateMenuSettings {
  UIRefreshRate rate = UIRefreshRate::standard;
  bool adaptiveCadence = true;

  static RefreshRateMenuSettings read(const UserDefaults& defaults);
};

MenuItem makeRefreshRateMenu(const RefreshRateMenuSettings& settings);

// Moves the check marks of the submenu hanging in `menu` to `settings`; without the submenu,
// nothing.
void refreshRefreshRateMenuState(MenuModel& menu, const RefreshRateMenuSettings& settings);

// Stores the rate a rate item names (posting its change); anything else is ignored.
void chooseRefreshRate(const MenuRepresentedObject& object);
// Inverts the cadence switch (absent counts as on), then posts its change.
void toggleAdaptiveCadence(UserDefaults& defaults, NotificationCenter& center);

}  // namespace quorrel
