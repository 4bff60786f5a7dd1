#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Quorrel/layout/SunburstLayoutEngine.h"

namespace quorrel {

// Moves the sunburst's selection by hierarchy: to the previous or next sibling within the
// parent's span, to the parent ring or to the first child. Slices with angles or radii that are
// not finite, an empty span or a negative ring are never used; spans compare within 10⁻⁶ radian.
// Stateless; answers point into the slices given. Ids compare byte by byte.
class SunburstKeyboardNavigator {
 public:
  using Slice = SunburstLaidOutSlice;
  enum class Command { previousSibling, nextSibling, parent, firstChild };

  static constexpr double kAngleTolerance = 1e-6;

  // The slice to select after `command`; from nothing selected (or a selection no slice stands
  // for) the first slice, whatever the command.
  static const Slice* target(std::span<const Slice> slices, const std::optional<std::string>& selectedPath,
                             Command command);
  // The slice standing for `path`: its own, else the deepest ring slice holding it (the centre
  // only by its own path).
  static const Slice* slice(std::span<const Slice> slices, std::string_view path);
  static std::optional<std::string> sliceID(std::span<const Slice> slices, const std::optional<std::string>& path);
  static const Slice* firstSlice(std::span<const Slice> slices);
  static const Slice* parent(const Slice& current, std::span<const Slice> slices);
  static const Slice* firstChild(const Slice& current, std::span<const Slice> slices);
  // No wrap-around: nothing before the first sibling or after the last.
  static const Slice* sibling(const Slice& current, std::span<const Slice> slices, bool previous);
};

}  // namespace quorrel
