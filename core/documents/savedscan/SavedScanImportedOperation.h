#pragma once

#include <array>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// What an opened saved scan must never do: it describes a file system it has no access to.
enum class SavedScanImportedOperation { cleanup, watch, quickLook, duplicateHashing, filesystemMutation };

template <>
struct RawValueNames<SavedScanImportedOperation> {
  static constexpr std::array<std::string_view, 5> names{"cleanup", "watch", "quick_look", "duplicate_hashing",
                                                         "filesystem_mutation"};
};

}  // namespace quorrel
