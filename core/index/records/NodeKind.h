#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// What an index node stands for. The numbers are those kept in bits 0-1 of a node's packed word;
// the raw values are its stable coded form.
enum class NodeKind : std::uint8_t { file = 0, directory = 1, symlink = 2 };

template <>
struct RawValueNames<NodeKind> {
  static constexpr std::array<std::string_view, 3> names{"file", "directory", "symlink"};
};

}  // namespace quorrel
