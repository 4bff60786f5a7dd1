/*
 * Answers containment by comparing text first and falls back to standardised paths when the text
 * alone cannot decide. A failed prefix test is therefore not yet a refusal: a relative path, or
 * one with ".." in it, may still lead below the root.
 */
#include "core/index/PathContainment.h"

#include <algorithm>

#include "platform/fs/FilePath.h"

namespace quorrel {

std::optional<std::vector<std::string>> PathContainment::relativeComponents(std::string_view path,
                                                                            std::string_view root) {
  if (path == root) {
    return std::vector<std::string>{};
  }
  std::size_t prefixLength = 0;
  if (root == "/") {
    if (!path.starts_with('/')) {
      return standardizedRelativeComponents(path, root);
    }
    prefixLength = 1;
  } else {
    const bool rootEndsWithSlash = root.ends_with('/');
    // The character after the prefix has to be a slash: with root "/data", "/database/x" fails
    // here, while "/data/x" skips six characters and leaves "x". The prefix test comes first so
    // that substr cannot start past the path's end.
    if (!path.starts_with(root) || (!rootEndsWithSlash && path.substr(root.size(), 1) != "/")) {
      return standardizedRelativeComponents(path, root);
    }
    prefixLength = root.size() + (rootEndsWithSlash ? 0 : 1);
  }
  std::vector<std::string> components = pathComponents(path.substr(prefixLength));
  // A matching prefix proves nothing once dots follow: "/data/../etc" starts with "/data/" but
  // lies outside it.
  if (std::any_of(components.begin(), components.end(),
                  [](const std::string& component) { return component == "." || component == ".."; })) {
    return standardizedRelativeComponents(path, root);
  }
  return components;
}

std::optional<std::vector<std::string>> PathContainment::standardizedRelativeComponents(std::string_view path,
                                                                                        std::string_view root) {
  std::vector<std::string> pathParts = pathComponents(standardizePath(absolutePath(path)));
  const std::vector<std::string> rootParts = pathComponents(standardizePath(absolutePath(root)));
  // The size test has to come first, because std::equal reads as many parts of the path as the
  // root has.
  if (pathParts.size() < rootParts.size() || !std::equal(rootParts.begin(), rootParts.end(), pathParts.begin())) {
    return std::nullopt;
  }
  pathParts.erase(pathParts.begin(), pathParts.begin() + static_cast<std::ptrdiff_t>(rootParts.size()));
  return pathParts;
}

}  // namespace quorrel
