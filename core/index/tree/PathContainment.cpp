/*
 * Answers containment in two stages: a textual pass that slices views out of the path, then a
 * fallback that standardises both paths and compares them component by component. False from the
 * first stage means undecided; only the fallback answers nullopt.
 */
#include "core/index/tree/PathContainment.h"

#include <algorithm>

#include "platform/fs/FilePath.h"

namespace quorrel {

std::optional<std::vector<std::string>> PathContainment::relativeComponents(std::string_view path,
                                                                            std::string_view root) {
  std::vector<std::string_view> views;
  if (!plainRelativeComponents(path, root, views)) {
    return standardizedRelativeComponents(path, root);
  }
  return std::vector<std::string>(views.begin(), views.end());
}

bool PathContainment::plainRelativeComponents(std::string_view path, std::string_view root,
                                              std::vector<std::string_view>& components) {
  components.clear();
  if (path == root) {
    return true;
  }
  std::size_t prefixLength = 0;
  if (root == "/") {
    if (!path.starts_with('/')) {
      return false;
    }
    prefixLength = 1;
  } else {
    const bool rootEndsWithSlash = root.ends_with('/');
    // The character after the prefix must be a slash: "/a/bc" starts with root "/a/b" but is not
    // below it.
    if (!path.starts_with(root) || (!rootEndsWithSlash && path.substr(root.size(), 1) != "/")) {
      return false;
    }
    prefixLength = root.size() + (rootEndsWithSlash ? 0 : 1);
  }
  for (std::size_t start = prefixLength; start < path.size();) {
    // For root "/a" and path "/a//b/", start goes 3, 4, 6: the empty piece is skipped and "b" is
    // kept.
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view component = path.substr(start, end - start);
    if (component == "." || component == "..") {
      // Components gathered so far stay in the vector, so its content counts only after true.
      return false;
    }
    if (!component.empty()) {
      components.push_back(component);
    }
    start = end + 1;
  }
  return true;
}

std::optional<std::vector<std::string>> PathContainment::standardizedRelativeComponents(std::string_view path,
                                                                                        std::string_view root) {
  std::vector<std::string> pathParts = pathComponents(standardizePath(absolutePath(path)));
  const std::vector<std::string> rootParts = pathComponents(standardizePath(absolutePath(root)));
  // The size check comes first, since std::equal reads as many path parts as the root has.
  if (pathParts.size() < rootParts.size() || !std::equal(rootParts.begin(), rootParts.end(), pathParts.begin())) {
    return std::nullopt;
  }
  pathParts.erase(pathParts.begin(), pathParts.begin() + static_cast<std::ptrdiff_t>(rootParts.size()));
  return pathParts;
}

}  // namespace quorrel
