#pragma once

#include <array>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Where the app shows itself: taskbar and status menu, status menu only, or taskbar only.
enum class PresentationMode { dockAndMenuBar, menuBarOnly, dockOnly };

template <>
struct RawValueNames<PresentationMode> {
  static constexpr std::array<std::string_view, 3> names{"dockAndMenuBar", "menuBarOnly", "dockOnly"};
};

}  // namespace quorrel
