#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// The operations the command-line Read-Only Mode check knows, by their command-line identifiers.
enum class FileActionOperation { reveal, moveToTrash, delete_, compress, restoreFromTrash };

template <>
struct RawValueNames<FileActionOperation> {
  static constexpr std::array<std::string_view, 5> names{"reveal", "move-to-trash", "delete", "compress",
                                                         "restore-from-trash"};
};

// The operation named exactly (case-sensitive) by `identifier`, or none.
constexpr std::optional<FileActionOperation> fileActionOperation(std::string_view identifier) noexcept {
  return fromRawValue<FileActionOperation>(identifier);
}

}  // namespace quorrel
