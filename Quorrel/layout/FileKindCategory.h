#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// The twelve file kinds every scanned item belongs to; the declaration order is the palette's
// column order.
enum class FileKindCategory { video, photo, audio, code, document, archive, app, aiModel, toolData, other, directory, symlink };

inline constexpr std::size_t kFileKindCategoryCount = 12;

template <>
struct RawValueNames<FileKindCategory> {
  static constexpr std::array<std::string_view, kFileKindCategoryCount> names{
      "video", "photo", "audio", "code", "document", "archive", "app", "aiModel", "toolData", "other", "directory", "symlink"};
};

}  // namespace quorrel
