/*
 * Renders a menu as indented text and finds rows by title. describe writes the menu's title line
 * and passes the rows to describeItems, which adds a line for each row and calls itself for the
 * row's children.
 */
#include "Quorrel/tray/MenuModel.h"

namespace quorrel {
namespace {

std::string describedObject(const MenuRepresentedObject& object) {
  // One overload for each alternative of the variant, as std::visit needs; without one, a new
  // alternative does not compile. The leading word keeps a root path apart from a rate or an id
  // with the same text.
  struct Describe {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(const MenuRootPath& root) const { return "root " + root.path; }
    std::string operator()(const MenuRateName& rate) const { return "rate " + rate.rawValue; }
    std::string operator()(const VolumeInfo& volume) const { return "volume " + volume.rootURL; }
    std::string operator()(const AuthorizedRoot& root) const { return "authorized root " + root.id.rawValue; }
    std::string operator()(const AuthorizedRoot::ID& id) const { return "authorization " + id.rawValue; }
  };
  return std::visit(Describe{}, object);
}

std::string describedKind(MenuItem::Kind kind) {
  switch (kind) {
    case MenuItem::Kind::action:
      return "item";
    case MenuItem::Kind::submenu:
      return "submenu";
    case MenuItem::Kind::header:
      return "header";
    case MenuItem::Kind::note:
      return "note";
    case MenuItem::Kind::separator:
      return "---";
  }
  return {};
}

void describeItems(const std::vector<MenuItem>& items, const std::string& indent, std::string& out) {
  for (const MenuItem& item : items) {
    out += indent + describedKind(item.kind);
    // A separator is only its marker: the loop moves on before title, marks or children.
    if (item.kind == MenuItem::Kind::separator) {
      out += "\n";
      continue;
    }
    out += " \"" + item.title + "\"";
    if (item.state != MenuItemState::off) {
      out += item.state == MenuItemState::on ? " [on]" : " [mixed]";
    }
    if (!item.shortcut.empty()) out += " key=" + item.shortcut;
    if (item.action != StatusMenuAction::none) out += " action=" + std::string(rawValue(item.action));
    if (const std::string object = describedObject(item.representedObject); !object.empty()) {
      out += " object=(" + object + ")";
    }
    // Headers and notes are made disabled, so saying it for them would add nothing.
    if (item.kind != MenuItem::Kind::header && item.kind != MenuItem::Kind::note && !item.enabled) out += " disabled";
    if (item.hidden) out += " hidden";
    if (item.symbolName) out += " symbol=" + *item.symbolName + " (\"" + item.imageDescription + "\")";
    if (!item.toolTip.empty()) out += " tip=\"" + item.toolTip + "\"";
    out += "\n";
    describeItems(item.children, indent + "  ", out);
  }
}

}  // namespace

// The pointer goes into items, so it must not be used after that vector grows or the model is
// gone.
const MenuItem* MenuModel::item(std::string_view wanted) const {
  for (const MenuItem& candidate : items) {
    if (candidate.title == wanted) {
      return &candidate;
    }
  }
  return nullptr;
}

std::string describe(const MenuModel& menu) {
  std::string out = "menu \"" + menu.title + "\"\n";
  describeItems(menu.items, "  ", out);
  return out;
}

}  // namespace quorrel
