#include "Quorrel/crashloop/ScanCrashLoopExclusionCandidate.h"

#include <algorithm>

#include "platform/fs/FilePath.h"
#include "platform/text/UnicodeText.h"

namespace quorrel {
namespace {

// A custom exclusion reads a "*" component, a leading "*." and a trailing "/*" as wildcards and
// trims white space; such a path as a pattern would exclude more than the one item.
bool isLiteralExclusionPattern(std::string_view path) {
  if (trimmingWhitespaceAndNewlines(path) != path) {
    return false;
  }
  const std::vector<std::string> components = pathComponents(path);
  return std::ranges::none_of(components, [](const std::string& component) {
    return component == "*" || component.starts_with("*.");
  });
}

}  // namespace

bool isPathStrictlyInside(std::string_view path, std::string_view root) {
  if (!path.starts_with('/') || !root.starts_with('/')) {
    return false;
  }
  const std::string standardPath = standardizePath(path);
  const std::string standardRoot = standardizePath(root);
  if (standardPath == standardRoot) {
    return false;
  }
  return standardRoot == "/" ? standardPath.starts_with('/') : standardPath.starts_with(standardRoot + "/");
}

std::optional<std::string> rebasedExclusionPath(std::string_view lastObservedPath, std::string_view recordedRootPath,
                                                std::string_view currentRootPath) {
  if (!isPathStrictlyInside(lastObservedPath, recordedRootPath)) {
    return std::nullopt;
  }
  const std::string observed = standardizePath(lastObservedPath);
  const std::string root = standardizePath(recordedRootPath);
  // Below "/" the rest keeps its leading "/", which the join needs.
  const std::string rest = observed.substr(root == "/" ? 0 : root.size());
  std::string rebased = standardizePath(std::string(currentRootPath) + rest);
  if (!isLiteralExclusionPattern(rebased)) {
    return std::nullopt;
  }
  return rebased;
}

}  // namespace quorrel
