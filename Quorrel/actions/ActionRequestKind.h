#pragma once

#include <array>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// What a file action does to its item.
enum class ActionRequestKind { reveal, moveToTrash, delete_, compress };

template <>
struct RawValueNames<ActionRequestKind> {
  static constexpr std::array<std::string_view, 4> names{"reveal", "moveToTrash", "delete", "compress"};
};

}  // namespace quorrel
