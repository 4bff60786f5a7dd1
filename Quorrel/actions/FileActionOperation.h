#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "core/cliprotocol/QuorrelCLIWatchContract.h"
#include "platform/format/RawValueEnum.h"

namespace quorrel {

// The operations the command-line Read-Only Mode check knows, by their command-line identifiers:
// the names the Read-Only contract shares with the tool, in its order.
enum class FileActionOperation { reveal, moveToTrash, delete_, compress, restoreFromTrash };

template <>
struct RawValueNames<FileActionOperation> {
  static constexpr std::array<std::string_view, 5> names = QuorrelCLISafeModeContract::operations;
};

// The operation named exactly (case-sensitive) by `identifier`, or none.
constexpr std::optional<FileActionOperation> fileActionOperation(std::string_view identifier) noexcept {
  return fromRawValue<FileActionOperation>(identifier);
}

}  // namespace quorrel
