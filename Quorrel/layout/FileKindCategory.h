#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/format/RawValueEnum.h"
#include "platform/json/JsonReader.h"

namespace quorrel {

// The twelve file kinds every scanned item belongs to; the declaration order is the palette's
// column order. JSON form: the raw value as one string.
enum class FileKindCategory { video, photo, audio, code, document, archive, app, aiModel, toolData, other, directory, symlink };

inline constexpr std::size_t kFileKindCategoryCount = 12;

template <>
struct RawValueNames<FileKindCategory> {
  static constexpr std::array<std::string_view, kFileKindCategoryCount> names{
      "video", "photo", "audio", "code", "document", "archive", "app", "aiModel", "toolData", "other", "directory", "symlink"};
};

// What legends, tooltips, the heat map and settings call a category.
constexpr std::string_view displayName(FileKindCategory category) noexcept {
  constexpr std::array<std::string_view, kFileKindCategoryCount> names{
      "Video", "Photo", "Audio", "Code", "Document", "Archive", "Application", "AI Model", "Tool Data", "Other",
      "Directory", "Symlink"};
  return names[static_cast<std::size_t>(category)];
}

// The stable code and sentence of a category string that names no category (letter case counts).
inline constexpr std::string_view kUnknownFileKindCategoryCode = "unknown_file_kind_category";
inline constexpr std::string_view kUnknownFileKindCategoryMessage = "Unknown file-kind category.";

JsonResult<FileKindCategory> decodeFileKindCategory(const nlohmann::json& json);

}  // namespace quorrel
