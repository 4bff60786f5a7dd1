#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// The property of an item that the visualisations colour it by.
enum class SemanticColorMode { fileKind, topFolder, hierarchyDepth, modifiedAge, growthDelta, recentWatchActivity };

template <>
struct RawValueNames<SemanticColorMode> {
  static constexpr std::array<std::string_view, 6> names{"fileKind",    "topFolder",   "hierarchyDepth",
                                                         "modifiedAge", "growthDelta", "recentWatchActivity"};
};

constexpr std::string_view displayName(SemanticColorMode mode) noexcept {
  constexpr std::array<std::string_view, 6> names{"File Kind",    "Top Folder",   "Hierarchy Depth",
                                                  "Modified Age", "Growth Delta", "Recent Watch Activity"};
  return names[static_cast<std::size_t>(mode)];
}

// The modes the treemap's legend and the settings' picker offer (every one but Watch activity,
// which stays a valid stored mode).
inline constexpr std::array<SemanticColorMode, 5> kTreemapSemanticColorModes{
    SemanticColorMode::fileKind, SemanticColorMode::topFolder, SemanticColorMode::hierarchyDepth,
    SemanticColorMode::modifiedAge, SemanticColorMode::growthDelta};

// The modes the sunburst offers; it shows any other stored mode as `fileKind`.
inline constexpr std::array<SemanticColorMode, 4> kSunburstSemanticColorModes{
    SemanticColorMode::fileKind, SemanticColorMode::topFolder, SemanticColorMode::hierarchyDepth,
    SemanticColorMode::modifiedAge};

}  // namespace quorrel
