#pragma once

#include <array>
#include <string_view>

#include "platform/format/RawValueEnum.h"

// The choices of the viewer's appearance settings, each with the title the settings window shows.
namespace quorrel {

enum class FileBrowserDisplayStyle { detailsList, columnBrowser };

template <>
struct RawValueNames<FileBrowserDisplayStyle> {
  static constexpr std::array<std::string_view, 2> names{"detailsList", "columnBrowser"};
};

constexpr std::string_view title(FileBrowserDisplayStyle style) {
  return style == FileBrowserDisplayStyle::detailsList ? "Details List" : "Column Browser";
}

enum class FreeSpaceStyle { polkaDot, solid };

template <>
struct RawValueNames<FreeSpaceStyle> {
  static constexpr std::array<std::string_view, 2> names{"polkaDot", "solid"};
};

constexpr std::string_view title(FreeSpaceStyle style) {
  return style == FreeSpaceStyle::polkaDot ? "Polka dots" : "Solid";
}

// Where the free-space block sits. `automatic` is an older stored choice that now means `left`;
// the settings offer only `left` and `right`.
enum class FreeSpacePlacement { automatic, left, right };

template <>
struct RawValueNames<FreeSpacePlacement> {
  static constexpr std::array<std::string_view, 3> names{"automatic", "left", "right"};
};

inline constexpr std::array<FreeSpacePlacement, 2> kSelectableFreeSpacePlacements{FreeSpacePlacement::left,
                                                                                  FreeSpacePlacement::right};

constexpr std::string_view title(FreeSpacePlacement placement) {
  return placement == FreeSpacePlacement::right ? "Left to right" : "Right to left";
}

enum class TreemapVerticalOrdering { balanced, largerTowardBottom };

template <>
struct RawValueNames<TreemapVerticalOrdering> {
  static constexpr std::array<std::string_view, 2> names{"balanced", "largerTowardBottom"};
};

constexpr std::string_view title(TreemapVerticalOrdering ordering) {
  return ordering == TreemapVerticalOrdering::balanced ? "Balanced" : "Larger items toward bottom";
}

}  // namespace quorrel
