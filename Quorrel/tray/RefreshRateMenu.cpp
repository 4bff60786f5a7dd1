/*
 * Builds the submenu for the redraw rate and the adaptive cadence switch, updates its check marks
 * in place, and carries out the choices made in it. Rate items carry the rate's raw value as their
 * object; the same string identifies the item when marks are refreshed and when one is chosen. The
 * switch has no such object and is recognised by its title. Choosing only stores the setting and
 * has its change posted; the marks move when refreshRefreshRateMenuState is next called.
 */
#include "Quorrel/tray/RefreshRateMenu.h"

#include <string>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsStore.h"

namespace quorrel {
namespace {

MenuItemState checkMark(bool on) { return on ? MenuItemState::on : MenuItemState::off; }

}  // namespace

RefreshRateMenuSettings RefreshRateMenuSettings::read(const UserDefaults& defaults) {
  return {SettingsStore::read(defaults, settings::uiRefreshRate),
          SettingsStore::read(defaults, settings::watchVisualizationAdaptiveCadenceEnabled)};
}

MenuItem makeRefreshRateMenu(const RefreshRateMenuSettings& settings) {
  std::vector<MenuItem> items;
  items.push_back(MenuItem::note("Actual updates may wait for scan snapshots and rendering."));
  items.push_back(MenuItem::separator());
  // One item for each rate the enum lists, so a new case appears here without further code.
  for (const UIRefreshRate rate : allCases<UIRefreshRate>()) {
    MenuItem item = MenuItem::actionItem(std::string(title(rate)), StatusMenuAction::setRefreshRate);
    item.representedObject = MenuRateName{std::string(rawValue(rate))};
    item.state = checkMark(rate == settings.rate);
    items.push_back(std::move(item));
  }
  items.push_back(MenuItem::separator());
  MenuItem adaptive = MenuItem::actionItem(
      std::string(adaptiveCadenceItemTitle), StatusMenuAction::toggleAdaptiveCadence,
      "After a scan, slow Watch-driven visualization updates when recent redraws are expensive");
  adaptive.state = checkMark(settings.adaptiveCadence);
  items.push_back(std::move(adaptive));
  return MenuItem::submenu(std::string(refreshRateMenuTitle), std::move(items));
}

void refreshRefreshRateMenuState(MenuModel& menu, const RefreshRateMenuSettings& settings) {
  // `menu` itself is not const, so writing through the pointer found in it is allowed.
  auto* submenu = const_cast<MenuItem*>(menu.item(refreshRateMenuTitle));
  if (submenu == nullptr) {
    return;
  }
  for (MenuItem& item : submenu->children) {
    if (const auto* rate = std::get_if<MenuRateName>(&item.representedObject)) {
      // A name that matches no rate leaves its item's mark as it was.
      if (const auto named = fromRawValue<UIRefreshRate>(rate->rawValue)) {
        item.state = checkMark(*named == settings.rate);
      }
    } else if (item.title == adaptiveCadenceItemTitle) {
      item.state = checkMark(settings.adaptiveCadence);
    }
  }
}

void chooseRefreshRate(const MenuRepresentedObject& object) {
  const auto* rate = std::get_if<MenuRateName>(&object);
  // An object of another kind and an unknown name both end as nullopt, so nothing is stored.
  if (const auto named = rate ? fromRawValue<UIRefreshRate>(rate->rawValue) : std::nullopt) {
    setCurrentUIRefreshRate(*named);
  }
}

void toggleAdaptiveCadence(UserDefaults& defaults, NotificationCenter& center) {
  const auto& setting = settings::watchVisualizationAdaptiveCadenceEnabled;
  // Stored before the post, so an observer that reads the setting on the notification finds the
  // new value.
  defaults.set(setting.key, !SettingsStore::read(defaults, setting));
  center.post(std::string(setting.notification));
}

}  // namespace quorrel
