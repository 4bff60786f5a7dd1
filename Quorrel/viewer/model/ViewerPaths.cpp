/*
 * Answers questions about paths by comparing their text and, where a snapshot is given, by walking
 * its nodes name by name. The tests for "inside a folder" rest on a prefix that ends in a slash,
 * and the upward walks shorten a path one component at a time until they meet a match, the root or
 * bound, or a path that has no shorter parent. ancestorPathChain builds on commonAncestorPath, and
 * nearestExistingDirectory on findIndexNode.
 */
#include "Quorrel/viewer/model/ViewerPaths.h"

#include "platform/fs/FilePath.h"
#include "platform/format/DisplayText.h"

namespace quorrel {
namespace {

// The text every path strictly inside `folder` starts with.
std::string viewerPathChildPrefix(std::string_view folder) {
  // The closing slash keeps /v/ab from counting as inside /v/a. A folder that already ends in one,
  // such as "/", is left as it is.
  std::string prefix(folder);
  if (!prefix.ends_with('/')) {
    prefix.push_back('/');
  }
  return prefix;
}

}  // namespace

bool isWithinRoot(std::string_view path, std::string_view rootPath) {
  return path == rootPath || isPathInside(path, rootPath);
}

std::optional<IndexNodeView> findIndexNode(IndexNodeView root, std::string_view rootPath, std::string_view path) {
  if (path == rootPath) {
    return root;
  }
  const std::string prefix = viewerPathChildPrefix(rootPath);
  if (!path.starts_with(prefix)) {
    return std::nullopt;
  }
  std::optional<IndexNodeView> node = root;
  // For /m/Music/Live under /m the rest is "Music/Live", so this looks up Music among the root's
  // children, then Live among those of Music.
  for (const std::string& name : pathComponents(path.substr(prefix.size()))) {
    node = node->children().find(name);
    if (!node) {
      return std::nullopt;
    }
  }
  return node;
}

IndexNodeView findSubtreeNode(IndexNodeView root, std::string_view rootPath, std::string_view path) {
  return findIndexNode(root, rootPath, path).value_or(root);
}

std::string nearestExistingDirectory(const IndexNode* root, std::string_view rootPath, std::string_view path) {
  if (root == nullptr) {
    return std::string(rootPath);
  }
  std::string_view candidate = path;
  while (candidate != rootPath) {
    if (isWithinRoot(candidate, rootPath)) {
      const std::optional<IndexNodeView> node = findIndexNode(*root, rootPath, candidate);
      // A file does not qualify, so the climb goes on to the folder holding it.
      if (node.has_value() && node->kind() == NodeKind::directory) {
        return std::string(candidate);
      }
    }
    const std::string_view parent = deletingLastPathComponent(candidate);
    // A path outside the root never meets rootPath on its way up; this ends the climb once the
    // parent stops changing.
    if (parent == candidate) {
      break;
    }
    candidate = parent;
  }
  return std::string(rootPath);
}

std::string relativeDisplayPath(std::string_view path, std::string_view rootPath) {
  const std::string prefix = viewerPathChildPrefix(rootPath);
  // For the root "/" the prefix equals the path itself, so without the first test the root would
  // be shown by an empty remainder instead of its last name.
  if (path != rootPath && path.starts_with(prefix)) {
    return displayedName(path.substr(prefix.size()));
  }
  return displayedName(lastPathComponent(path));
}

std::string commonAncestorPath(std::string_view a, std::string_view b, std::string_view bound) {
  if (a == b || b.starts_with(viewerPathChildPrefix(a))) {
    return std::string(a);
  }
  if (a.starts_with(viewerPathChildPrefix(b))) {
    return std::string(b);
  }
  // Climbs from `a` until a parent also holds `b`: for /v/a/b and /v/c/d, /v/a fails and /v is the
  // answer.
  std::string_view current = a;
  while (current != bound) {
    const std::string_view parent = deletingLastPathComponent(current);
    if (parent == current) {
      break;
    }
    if (parent == b || b.starts_with(viewerPathChildPrefix(parent))) {
      return std::string(parent);
    }
    current = parent;
  }
  return std::string(bound);
}

std::vector<std::string> ancestorPathChain(std::string_view from, std::string_view to, std::string_view bound) {
  std::vector<std::string> chain;
  if (from == to) {
    return chain;
  }
  const std::string common = commonAncestorPath(from, to, bound);
  std::string_view current = from;
  // Adds each parent up to and including the common folder, but not `from` itself. When `from`
  // holds `to`, nothing is added here.
  while (current != common) {
    const std::string_view parent = deletingLastPathComponent(current);
    if (parent == current) {
      break;
    }
    chain.emplace_back(parent);
    current = parent;
  }
  const std::string prefix = viewerPathChildPrefix(common);
  // Going from /v/a to /v/a/b/c adds /v/a/b and /v/a/b/c. Nothing is added when `to` is the common
  // folder, or when it lies outside `bound` and the chain ends there.
  if (to != common && to.starts_with(prefix)) {
    std::string step = common;
    for (const std::string& name : pathComponents(to.substr(prefix.size()))) {
      step = appendPathComponent(step, name);
      chain.push_back(step);
    }
  }
  return chain;
}

}  // namespace quorrel
