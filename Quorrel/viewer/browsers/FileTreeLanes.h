#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/viewer/browsers/FileTreeRow.h"

namespace quorrel {

// One lane of the column-browser style: a folder, its heading and its listed children.
struct BottomBrowserColumn {
  std::string path;
  std::string title;
  std::vector<FileTreeRow> rows;
};

// A folder that gets a lane after the first one.
struct FileTreeDeeperLane {
  std::string path;
  IndexNode node;
};

// The folders on the way from `parent` (at `parentPath`) down to `focusPath`, each a lane: one
// per folder the focus lies in or is, none for a file, stopping at the first missing name. None
// when the focus is absent, the listed folder itself or outside it.
std::vector<FileTreeDeeperLane> fileTreeDeeperLanes(const IndexNode& parent, std::string_view parentPath,
                                                    const std::optional<std::string>& focusPath);

// The node `path` names below `parent` (the listed folder itself for `parentPath`), or null.
std::optional<IndexNodeView> fileTreeNodeBelow(IndexNodeView parent, std::string_view parentPath,
                                               std::string_view path);

}  // namespace quorrel
