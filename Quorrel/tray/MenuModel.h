#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Quorrel/access/AuthorizedRoot.h"
#include "Quorrel/access/VolumeInfo.h"
#include "platform/format/RawValueEnum.h"

namespace quorrel {

// What a status-menu item asks for when chosen; the action router carries it out.
enum class StatusMenuAction {
  none,
  chooseScanLocation,
  openSavedScan,
  openViewer,
  startWatching,
  stopWatching,
  showViewer,
  abortScan,
  forgetScan,
  authorizeRoot,
  openAuthorizedRoot,
  watchAuthorizedRoot,
  stopAuthorizedRoot,
  forgetAuthorizedRoot,
  reauthorizeRoot,
  forgetAuthorizationStatus,
  toggleSafeMode,
  openMemoryTimeline,
  openAbout,
  sendFeedback,
  openSettings,
  checkForUpdates,
  reopenOnboarding,
  quit,
  setRefreshRate,
  toggleAdaptiveCadence,
  savePerformanceReport,  // no item sends it
};

template <>
struct RawValueNames<StatusMenuAction> {
  static constexpr std::array<std::string_view, 27> names{
      "none",
      "chooseScanLocation",
      "openSavedScan",
      "openViewer",
      "startWatching",
      "stopWatching",
      "showViewer",
      "abortScan",
      "forgetScan",
      "authorizeRoot",
      "openAuthorizedRoot",
      "watchAuthorizedRoot",
      "stopAuthorizedRoot",
      "forgetAuthorizedRoot",
      "reauthorizeRoot",
      "forgetAuthorizationStatus",
      "toggleSafeMode",
      "openMemoryTimeline",
      "openAbout",
      "sendFeedback",
      "openSettings",
      "checkForUpdates",
      "reopenOnboarding",
      "quit",
      "setRefreshRate",
      "toggleAdaptiveCadence",
      "savePerformanceReport",
  };
};

// A root path, a rate's raw value, ... The tag tells a root path from a rate name.
struct MenuRootPath {
  std::string path;
  friend bool operator==(const MenuRootPath&, const MenuRootPath&) = default;
};
struct MenuRateName {
  std::string rawValue;
  friend bool operator==(const MenuRateName&, const MenuRateName&) = default;
};

// The value an item carries for its action.
using MenuRepresentedObject =
    std::variant<std::monostate, MenuRootPath, MenuRateName, VolumeInfo, AuthorizedRoot, AuthorizedRoot::ID>;

enum class MenuItemState { off, on, mixed };

// One row of a menu, built afresh at each rebuild. A separator has no title; a submenu item
// carries its children and the submenu's title.
struct MenuItem {
  enum class Kind { action, submenu, header, note, separator };

  Kind kind = Kind::action;
  std::string title;
  std::string shortcut;  // a key sequence in portable text ("Ctrl+Shift+O"); empty for none
  std::string toolTip;
  bool enabled = true;
  bool hidden = false;
  MenuItemState state = MenuItemState::off;
  std::optional<std::string> symbolName;  // from the app's symbol map
  std::string imageDescription;           // what a screen reader says for the image
  StatusMenuAction action = StatusMenuAction::none;
  MenuRepresentedObject representedObject;
  std::string submenuTitle;
  std::vector<MenuItem> children;

  static MenuItem separator() { return make(Kind::separator, {}, {}, true); }
  static MenuItem header(std::string title) { return make(Kind::header, std::move(title), {}, false); }
  static MenuItem note(std::string title, std::string toolTip = {}) {
    return make(Kind::note, std::move(title), std::move(toolTip), false);
  }
  static MenuItem actionItem(std::string title, StatusMenuAction action, std::string toolTip = {}) {
    MenuItem item = make(Kind::action, std::move(title), std::move(toolTip), true);
    item.action = action;
    return item;
  }
  static MenuItem submenu(std::string title, std::vector<MenuItem> children) {
    MenuItem item = make(Kind::submenu, title, {}, true);
    item.submenuTitle = std::move(title);
    item.children = std::move(children);
    return item;
  }

 private:
  static MenuItem make(Kind kind, std::string title, std::string toolTip, bool enabled) {
    MenuItem item;
    item.kind = kind;
    item.title = std::move(title);
    item.toolTip = std::move(toolTip);
    item.enabled = enabled;
    return item;
  }
};

// A whole menu: its title and its rows in order.
struct MenuModel {
  std::string title;
  std::vector<MenuItem> items;

  // The first top-level item with this title, if any.
  const MenuItem* item(std::string_view title) const;
};

// A plain-text rendering of a menu, one item a line, submenus indented by two spaces: what the
// menu holds and how each item is marked, for reading and comparing.
std::string describe(const MenuModel& menu);

}  // namespace quorrel
