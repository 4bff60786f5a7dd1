#pragma once

#include <QString>

#include <string_view>

namespace quorrel {

// A text as a menu item, an action or a button shows it, every character as it stands: Qt takes a
// single "&" as the mark of a keyboard shortcut, so each one is doubled ("Age & Size Analysis", a
// folder named "R&D"). Every text put into a menu goes through here, names (already display text,
// displayedName) and fixed titles alike.
QString menuItemText(std::string_view utf8);

}  // namespace quorrel
