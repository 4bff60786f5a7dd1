#include "core/scanner/FilesystemPathNamespace.h"

#include <utility>

#include "platform/fs/RealPath.h"

namespace quorrel {
namespace {

// True when `path` lies strictly below `root` (every absolute path lies below "/").
bool isBelow(std::string_view path, std::string_view root) {
  if (root == "/") {
    return path.starts_with('/');
  }
  return path.size() > root.size() && path.starts_with(root) && path[root.size()] == '/';
}

// `root` followed by `rest`, with exactly one "/" between them.
std::string joined(std::string_view root, std::string_view rest) {
  std::string path(root == "/" ? std::string_view() : root);
  if (!rest.starts_with('/')) {
    path += '/';
  }
  path += rest;
  return path;
}

}  // namespace

FilesystemPathNamespace FilesystemPathNamespace::forRoot(std::string selectedRootPath) {
  std::string resolved = resolvedRealPath(selectedRootPath);
  return {std::move(selectedRootPath), std::move(resolved)};
}

std::string FilesystemPathNamespace::selectedPath(std::string_view path) const {
  const std::string_view selected = trimmingTrailingSlashes(selectedRootPath);
  const std::string_view resolved = trimmingTrailingSlashes(resolvedRootPath);
  if (path == selected) {
    return selectedRootPath;
  }
  if (isBelow(path, selected)) {
    return std::string(path);
  }
  if (path == resolved) {
    return selectedRootPath;
  }
  if (isBelow(path, resolved)) {
    return joined(selected, path.substr(resolved.size()));
  }
  return std::string(path);
}

std::string resolvedRealPath(const std::string& path) { return resolveRealPath(path).value_or(path); }

std::string_view trimmingTrailingSlashes(std::string_view path) {
  while (path.size() > 1 && path.ends_with('/')) {
    path.remove_suffix(1);
  }
  return path;
}

}  // namespace quorrel
