#pragma once

#include <array>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Whether the list of one file kind's files covers the zoomed folder or the whole scan.
enum class FileKindConstituentScopeChoice { currentZoom, wholeScan };

template <>
struct RawValueNames<FileKindConstituentScopeChoice> {
  static constexpr std::array<std::string_view, 2> names{"currentZoom", "wholeScan"};
};

constexpr std::string_view title(FileKindConstituentScopeChoice choice) noexcept {
  constexpr std::array<std::string_view, 2> titles{"Current folder", "Whole scan"};
  return titles[static_cast<std::size_t>(choice)];
}

// What the list of one file kind's files is sorted by.
enum class FileKindConstituentSortChoice { name, path, sizeBytes, modifiedAt };

template <>
struct RawValueNames<FileKindConstituentSortChoice> {
  static constexpr std::array<std::string_view, 4> names{"name", "path", "sizeBytes", "modifiedAt"};
};

constexpr std::string_view title(FileKindConstituentSortChoice choice) noexcept {
  constexpr std::array<std::string_view, 4> titles{"Name", "Path", "Size", "Modified"};
  return titles[static_cast<std::size_t>(choice)];
}

}  // namespace quorrel
