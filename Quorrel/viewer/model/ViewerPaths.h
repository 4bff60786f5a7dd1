#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/index/tree/IndexNode.h"

namespace quorrel {

// Where a path lies relative to a viewer's scan root, and which node of a snapshot it names.
// Paths are byte strings compared exactly; nothing here touches the disk. Every function is pure
// over immutable snapshot nodes, so any thread may call them.

// True when `path` is `rootPath` or starts with `rootPath` + "/" (no second "/" when the root
// already ends with one, as "/" does). So /data/projects2 lies outside /data/projects.
bool isWithinRoot(std::string_view path, std::string_view rootPath);

// The node `path` names under `root` (whose path is `rootPath`), walking one exact name at a time;
// doubled and trailing "/" do not matter. Null when the path lies outside the root or a name is
// missing. The answer points into `root`'s tree and lives as long as it does.
std::optional<IndexNodeView> findIndexNode(IndexNodeView root, std::string_view rootPath, std::string_view path);

// The same, but the root itself wherever findIndexNode finds nothing, so a computation over a
// zoomed folder that vanished falls back to the whole tree.
IndexNodeView findSubtreeNode(IndexNodeView root, std::string_view rootPath, std::string_view path);

// `path` itself or its nearest ancestor that is a directory of the snapshot; `rootPath` without a
// snapshot (`root` null) or when the path lies outside the root. A file yields its folder.
std::string nearestExistingDirectory(const IndexNode* root, std::string_view rootPath, std::string_view path);

// What the viewer shows for a path, as display text (displayedName): the part after the root
// ("Music/Live" for /m/Music/Live under /m), or the last name for the root itself and for a path
// outside it.
std::string relativeDisplayPath(std::string_view path, std::string_view rootPath);

// The deepest folder holding both `a` and `b`, never above `bound` (answered when nothing deeper
// holds both).
std::string commonAncestorPath(std::string_view a, std::string_view b, std::string_view bound);

// The folders passed on the way from `from` to `to` within `bound`: each parent of `from` up to
// their common ancestor, then down through each folder to `to`. From /v/a/b to /v/c/d within /v:
// /v/a, /v, /v/c, /v/c/d. Empty when the two are equal. Path displays animate along it.
std::vector<std::string> ancestorPathChain(std::string_view from, std::string_view to, std::string_view bound);

}  // namespace quorrel
