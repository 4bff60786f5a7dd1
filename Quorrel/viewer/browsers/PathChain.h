#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorrel {

// One clickable folder of a path chain: the text shown and the folder it opens. Within a chain
// a segment is known by its path.
struct PathChainSegment {
  std::string label;  // display text (displayedName)
  std::string path;
  friend bool operator==(const PathChainSegment&, const PathChainSegment&) = default;
};

// The folders from the scan root down to `currentPath`, root first, the current folder last.
// Paths are plain strings: doubled "/" yield no empty segment, a root ending in "/" no doubled
// one. A path outside the root gives the root and the path itself. `rootLabel` names the root;
// without one it is its last name ("/" for "/").
std::vector<PathChainSegment> pathChainSegments(std::string_view rootPath, std::string_view currentPath,
                                                const std::optional<std::string>& rootLabel = std::nullopt);

// The tool tip and accessible name of a segment, which differ for the current (last) one.
std::string pathChainSegmentHelpText(const PathChainSegment& segment, bool isCurrent);
std::string pathChainSegmentAccessibilityLabel(const PathChainSegment& segment, bool isCurrent);

}  // namespace quorrel
