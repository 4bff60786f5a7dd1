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

// The action's name in menus and confirmations.
constexpr std::string_view actionTitle(ActionRequestKind kind) noexcept {
  constexpr std::array<std::string_view, 4> titles{"Reveal in File Manager", "Move to Trash", "Delete Permanently",
                                                   "Compress"};
  return titles[static_cast<std::size_t>(kind)];
}

// Moving to the Trash asks once; deleting asks twice, since nothing can bring the item back.
constexpr bool requiresConfirmation(ActionRequestKind kind) noexcept {
  return kind == ActionRequestKind::moveToTrash || kind == ActionRequestKind::delete_;
}
constexpr bool requiresSecondConfirmation(ActionRequestKind kind) noexcept {
  return kind == ActionRequestKind::delete_;
}

}  // namespace quorrel
