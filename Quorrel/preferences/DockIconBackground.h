/*
 * Ties each background to a stored raw name and a picker title through lists kept in enumerator
 * order, so the enum and both lists must be extended or reordered together.
 */
#pragma once

#include <array>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// The background behind the app's taskbar icon.
enum class DockIconBackground { midnight, black, darkGray, plum, taupe, beige, lightBlue, white };

template <>
struct RawValueNames<DockIconBackground> {
  static constexpr std::array<std::string_view, 8> names{"midnight", "black", "darkGray", "plum",
                                                         "taupe",    "beige", "lightBlue", "white"};
};

// The name the settings picker shows.
constexpr std::string_view displayName(DockIconBackground background) {
  constexpr std::array<std::string_view, 8> titles{"Midnight blue", "Black", "Dark gray", "Plum",
                                                   "Taupe",         "Beige", "Light blue", "White"};
  // lightBlue has index 6 and gives "Light blue"; only values 0 to 7 stay inside the array.
  return titles[static_cast<std::size_t>(background)];
}

}  // namespace quorrel
