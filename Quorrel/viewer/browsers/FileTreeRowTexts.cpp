/*
 * Derives titles, help text, identifiers and spoken labels from rows and paths. Titles and
 * relative components share one test of whether a path lies below a base, which works on the text
 * alone and never touches the disk. The row texts add a sentence or phrase for each mark a row
 * carries.
 */
#include "Quorrel/viewer/browsers/FileTreeRowTexts.h"

#include "platform/fs/FilePath.h"
#include "platform/text/UnicodeText.h"
#include "platform/format/DisplayText.h"

namespace quorrel {
namespace {

// The rest of `path` after `base` and its "/", when the path lies below the base.
std::optional<std::string_view> fileTreeRemainderBelow(std::string_view path, std::string_view base) {
  // For base "/usr" the prefix is 5 and "/usr/lib" leaves "lib"; for "/" it is 1, as the base
  // brings its own slash.
  const std::size_t prefix = base.ends_with('/') ? base.size() : base.size() + 1;
  // The length test comes first, which keeps path[base.size()] in range. The slash test keeps
  // "/usr2/x" from counting as below "/usr".
  if (path.size() <= prefix || !path.starts_with(base) || (!base.ends_with('/') && path[base.size()] != '/')) {
    return std::nullopt;
  }
  return path.substr(prefix);
}

// The whole path stands in when there is no last component, so a title is empty only for an empty
// path.
std::string fileTreeLastNameOrWhole(std::string_view path) {
  const std::string_view last = lastPathComponent(path);
  return std::string(last.empty() ? path : last);
}

}  // namespace

std::string fileTreeRowTitle(std::string_view path, std::string_view parentPath) {
  // The listed folder has nothing after the base, so without this case it would fall through to
  // its whole path.
  if (path == parentPath) {
    return fileTreeLastNameOrWhole(path);
  }
  // Below "/a", the path "/a/b/c" is titled "b/c".
  return std::string(fileTreeRemainderBelow(path, parentPath).value_or(path));
}

std::string fileTreeColumnTitle(std::string_view path, std::string_view rootPath, std::string_view rootName) {
  return path == rootPath ? std::string(rootName) : displayedName(fileTreeLastNameOrWhole(path));
}

std::optional<std::vector<std::string>> relativePathComponents(std::string_view path, std::string_view base) {
  if (path == base) {
    return std::vector<std::string>{};
  }
  const auto rest = fileTreeRemainderBelow(path, base);
  if (!rest) {
    return std::nullopt;
  }
  return pathComponents(*rest);
}

std::string fileTreeRowHelpText(const FileTreeRow& row) {
  std::string text = displayedName(row.path);
  if (row.isSystemManagedPath) {
    text += "\n\nSystem: This is usually a system-managed location, so it is less likely to be useful for everyday "
            "cleanup.";
  }
  if (row.isAggregatedInVisualization) {
    text += "\n\nGrouped: This folder is shown as one tile because its contents are too small or numerous at the "
            "current scale. Open it to see them.";
  }
  return text;
}

std::string fileTreeRowAccessibilityIdentifier(std::string_view path) {
  std::string name = replacingNonAlphanumerics(fileTreeLastNameOrWhole(path), "-_", '-');
  const auto first = name.find_first_not_of("-_");
  // ".bash_profile" has become "-bash_profile" by now; first is 1 and the last kept place 12, so
  // 12 characters remain: "bash_profile".
  name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of("-_") - first + 1);
  return "viewer.file-tree.row." + (name.empty() ? std::string("item") : name);
}

std::string fileTreeRowAccessibilityLabel(const FileTreeRow& row) {
  std::string label = displayedName(row.path) + ", " + row.sizeText + ", " + std::string(fileTreeKindWord(row.node.kind()));
  if (row.isSystemManagedPath) {
    label += ", system-managed location";
  }
  if (row.isAggregatedInVisualization) {
    label += ", grouped into one tile in the current visualization";
  }
  using Presentation = InvestigationPresentationState::RowPresentation;
  // A row with the standard presentation gets no filter phrase.
  if (row.presentation == Presentation::emphasized) {
    label += ", matches active filter";
  } else if (row.presentation == Presentation::deemphasized) {
    label += ", does not match active filter";
  }
  return label;
}

std::string_view fileTreeKindWord(NodeKind kind) {
  switch (kind) {
    case NodeKind::directory:
      return "folder";
    case NodeKind::symlink:
      return "symbolic link";
    case NodeKind::file:
      break;
  }
  // Files come here, as would a value outside the enum.
  return "file";
}

std::string_view fileTreeKindSymbol(NodeKind kind) {
  switch (kind) {
    case NodeKind::directory:
      return "folder";
    case NodeKind::symlink:
      return "arrow.up.right.square";
    case NodeKind::file:
      break;
  }
  return "doc";
}

}  // namespace quorrel
