#include "Quorrel/viewer/window/SelectionSizeSummary.h"

#include <algorithm>
#include <string>
#include <vector>

namespace quorrel {
namespace {

// The paths in an order with "/" before every other byte, so that a folder's descendants follow
// it at once ("/r/a", "/r/a/x", "/r/a b" rather than "/r/a", "/r/a b", "/r/a/x"). Each is sorted
// by a key, itself with every "/" a zero byte, which no path holds: the keys' plain byte order is
// that order, and it compares a word at a time where a rank per byte compares one byte at a time.
std::vector<std::string_view> selectionPathsInFolderOrder(const SelectionPathSet& paths) {
  std::size_t bytes = 0;
  for (const std::string_view path : paths) {
    bytes += path.size();
  }
  std::string keys;
  keys.reserve(bytes);
  std::vector<std::pair<std::string_view, std::string_view>> keyed;  // key, path
  keyed.reserve(paths.size());
  for (const std::string_view path : paths) {
    const std::size_t start = keys.size();
    keys.append(path);
    std::ranges::replace(keys.begin() + static_cast<std::ptrdiff_t>(start), keys.end(), '/', '\0');
    keyed.emplace_back(std::string_view(keys).substr(start), path);
  }
  std::ranges::sort(keyed, {}, &std::pair<std::string_view, std::string_view>::first);
  std::vector<std::string_view> sorted;
  sorted.reserve(keyed.size());
  for (const auto& [key, path] : keyed) {
    sorted.push_back(path);
  }
  return sorted;
}

bool selectionPathInside(std::string_view path, std::string_view folder) {
  return path.starts_with(folder) &&
         (folder.ends_with('/') || path.size() == folder.size() || path[folder.size()] == '/');
}

// Finds the nodes of paths given in folder order, walking each from where it parts
// from the one before, so neighbours in one folder cost one lookup rather than a walk from the
// root.
class SelectionNodeResolver {
 public:
  SelectionNodeResolver(const IndexNode& root, std::string_view rootPath)
      : root_(root), rootPath_(rootPath), prefix_(rootPath) {
    if (!prefix_.ends_with('/')) {
      prefix_.push_back('/');
    }
  }

  // The node `path` names, or nothing outside the root ("/r" does not hold "/rx") or when a name
  // is missing; empty names (doubled or trailing "/") are skipped.
  std::optional<IndexNodeView> resolve(std::string_view path) {
    if (path == rootPath_) {
      return root_;
    }
    if (!path.starts_with(prefix_)) {
      return std::nullopt;
    }
    const std::string_view rest = path.substr(prefix_.size());
    const std::size_t common =
        static_cast<std::size_t>(std::ranges::mismatch(rest, previous_).in1 - rest.begin());
    while (!chain_.empty()) {
      const std::size_t end = chain_.back().first;
      if (end <= common && (end == rest.size() || rest[end] == '/')) {
        break;
      }
      chain_.pop_back();
    }
    previous_ = rest;
    std::optional<IndexNodeView> node = chain_.empty() ? IndexNodeView(root_) : chain_.back().second;
    std::size_t position = chain_.empty() ? 0 : chain_.back().first;
    while (position < rest.size()) {
      if (rest[position] == '/') {
        ++position;
        continue;
      }
      const std::size_t end = std::min(rest.find('/', position), rest.size());
      node = node->children().find(rest.substr(position, end - position));
      if (!node) {
        return std::nullopt;
      }
      chain_.emplace_back(end, *node);
      position = end;
    }
    return node;
  }

 private:
  const IndexNode& root_;
  std::string_view rootPath_;
  std::string prefix_;
  std::string_view previous_;                                  // what follows the prefix in the last path
  std::vector<std::pair<std::size_t, IndexNodeView>> chain_;  // its nodes, by the end of their name
};

}  // namespace

SelectionSizeSummary SelectionSizeSummary::measure(const SelectionPathSet& paths, const IndexNode* root,
                                                   std::string_view rootPath, std::stop_token stop) {
  const SelectionSizeSummary unknown{paths.size(), std::nullopt, paths.size()};
  if (root == nullptr) {
    return unknown;
  }
  const std::vector<std::string_view> sorted = selectionPathsInFolderOrder(paths);
  SelectionNodeResolver resolver(*root, rootPath);
  // In this order everything below a counted item follows it at once, so the last counted item
  // is the only one that can hold the next path.
  std::optional<std::string_view> lastCounted;
  std::int64_t total = 0;
  bool overflowed = false;
  std::size_t unresolved = 0;
  for (const std::string_view path : sorted) {
    if (stop.stop_requested()) {
      return unknown;
    }
    if (lastCounted && selectionPathInside(path, *lastCounted)) {
      continue;
    }
    const std::optional<IndexNodeView> node = resolver.resolve(path);
    if (!node || node->size() < 0) {
      ++unresolved;
      continue;
    }
    lastCounted = path;
    std::int64_t sum = 0;
    if (__builtin_add_overflow(total, node->size(), &sum)) {
      overflowed = true;
    } else {
      total = sum;
    }
  }
  SelectionSizeSummary summary{paths.size(), std::nullopt, unresolved};
  if (unresolved == 0 && !overflowed) {
    summary.allocatedBytes = total;
  }
  return summary;
}

}  // namespace quorrel
