/*
 * Rewrites paths reported under the resolved root into the selected form by swapping the matching
 * prefix, and keeps a path unchanged when neither root contains it.
 */
#include "core/scanner/FilesystemPathNamespace.h"

#include <utility>

#include "platform/fs/FilePath.h"
#include "platform/fs/RealPath.h"

namespace quorrel {
namespace {

// `root` followed by `rest`, with exactly one "/" between them.
std::string joined(std::string_view root, std::string_view rest) {
  // A root of "/" counts as empty here, so "/" and "/a" give "/a", not "//a".
  std::string path(root == "/" ? std::string_view() : root);
  if (!rest.starts_with('/')) {
    path += '/';
  }
  path += rest;
  return path;
}

}  // namespace

FilesystemPathNamespace FilesystemPathNamespace::forRoot(std::string selectedRootPath) {
  // Resolved first, because the next line moves the selected path away.
  std::string resolved = resolvedRealPath(selectedRootPath);
  return {std::move(selectedRootPath), std::move(resolved)};
}

std::string FilesystemPathNamespace::selectedPath(std::string_view path) const {
  const std::string_view selected = trimmingTrailingSlashes(selectedRootPath);
  const std::string_view resolved = trimmingTrailingSlashes(resolvedRootPath);
  if (path == selected) {
    return selectedRootPath;
  }
  // Tested before the resolved root, which may lie above the selected one: with "/a/link"
  // resolving to "/a", "/a/link/x" stays as it is instead of becoming "/a/link/link/x".
  if (isPathInside(path, selected)) {
    return std::string(path);
  }
  if (path == resolved) {
    return selectedRootPath;
  }
  if (isPathInside(path, resolved)) {
    return joined(selected, path.substr(resolved.size()));
  }
  return std::string(path);
}

std::string resolvedRealPath(const std::string& path) { return resolveRealPath(path).value_or(path); }

}  // namespace quorrel
