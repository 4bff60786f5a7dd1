/*
 * Splits a folder path into the clickable segments of a path chain and words their tool tips and
 * accessible names. The chain starts with the root, then grows one path component at a time, each
 * segment carrying the full path up to it. Everything works on the text alone.
 */
#include "Quorrel/viewer/browsers/PathChain.h"
#include "platform/format/DisplayText.h"

namespace quorrel {
namespace {

// "/Users/me/" is trimmed to "/Users/me" and gives "me". A root of slashes only, such as "//",
// leaves an empty last name and is returned whole.
std::string pathChainRootLabel(std::string_view rootPath) {
  if (rootPath == "/") {
    return "/";
  }
  std::string_view trimmed = rootPath;
  while (trimmed.size() > 1 && trimmed.ends_with('/')) {
    trimmed.remove_suffix(1);
  }
  const auto slash = trimmed.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1);
  return std::string(last.empty() ? rootPath : last);
}

}  // namespace

std::vector<PathChainSegment> pathChainSegments(std::string_view rootPath, std::string_view currentPath,
                                                const std::optional<std::string>& rootLabel) {
  std::vector<PathChainSegment> segments{
      {rootLabel.value_or(displayedName(pathChainRootLabel(rootPath))), std::string(rootPath)}};
  if (currentPath == rootPath) {
    return segments;
  }
  // The closing slash makes the match stop at a component boundary: with root "/a/b", the path
  // "/a/bc" counts as outside.
  std::string prefix(rootPath);
  if (!prefix.ends_with('/')) {
    prefix += '/';
  }
  if (!currentPath.starts_with(prefix)) {
    segments.push_back({displayedName(currentPath), std::string(currentPath)});
    return segments;
  }
  std::string path(rootPath);
  std::string_view rest = currentPath.substr(prefix.size());
  while (!rest.empty()) {
    const auto slash = rest.find('/');
    const std::string_view piece = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    // With root "/a", the path "/a//b" leaves "/b" here, whose empty first piece is skipped.
    if (piece.empty()) {
      continue;
    }
    if (!path.ends_with('/')) {
      path += '/';
    }
    path += piece;
    segments.push_back({displayedName(piece), path});
  }
  return segments;
}

std::string pathChainSegmentHelpText(const PathChainSegment& segment, bool isCurrent) {
  return (isCurrent ? "Select " : "Select and jump side pane to ") + displayedName(segment.path);
}

std::string pathChainSegmentAccessibilityLabel(const PathChainSegment& segment, bool isCurrent) {
  return (isCurrent ? "Select current: " : "Select and jump to ") + segment.label;
}

}  // namespace quorrel
