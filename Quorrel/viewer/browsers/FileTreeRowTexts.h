#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/viewer/browsers/FileTreeRow.h"

namespace quorrel {

// The texts the file list derives from a row or a path, for display and for accessibility.
// Paths are compared as plain strings: a path lies below a base when it begins with the base and
// one "/" (none added when the base ends in "/") and goes on after it.

// The name shown in a details row: a child's own name, a deeper item's path relative to the
// listed folder, the folder's own last name for the folder itself, the whole path otherwise.
std::string fileTreeRowTitle(std::string_view path, std::string_view parentPath);

// A lane's heading, as display text: `rootName` (display text already) for the scan root, else the
// folder's last name through displayedName.
std::string fileTreeColumnTitle(std::string_view path, std::string_view rootPath, std::string_view rootName);

// The names of `path` below `base`: empty for the base itself, nothing for a path outside it.
// Doubled "/" yield no empty name.
std::optional<std::vector<std::string>> relativePathComponents(std::string_view path, std::string_view base);

// The row's tool tip: its path, then why it is marked system-managed or grouped.
std::string fileTreeRowHelpText(const FileTreeRow& row);

// "viewer.file-tree.row." and the row's last name with every character but letters, marks,
// digits, "-" and "_" made "-", trimmed of "-" and "_"; "item" when nothing is left.
std::string fileTreeRowAccessibilityIdentifier(std::string_view path);

// What a screen reader says for a row of the details list or the lanes.
std::string fileTreeRowAccessibilityLabel(const FileTreeRow& row);

// The word for a node's kind in labels ("file", "folder", "symbolic link") and the symbol drawn.
std::string_view fileTreeKindWord(NodeKind kind);
std::string_view fileTreeKindSymbol(NodeKind kind);

}  // namespace quorrel
