/*
 * Adds up the sizes of the selected paths from the scanned index tree, counting a nested selection
 * once through its topmost counted ancestor. The total is given only when every path that had to
 * be looked up has a size and the sum fits; otherwise it stays empty, beside the number of
 * unresolved paths.
 */
#include "Quorrel/viewerwindow/SelectionSizeSummary.h"

#include <algorithm>
#include <vector>

#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

bool selectionHasCountedAncestor(std::string_view path, const std::unordered_set<std::string_view>& counted) {
  std::string_view parent = deletingLastPathComponent(path);
  while (!parent.empty()) {
    if (counted.contains(parent)) {
      return true;
    }
    const std::string_view grandparent = deletingLastPathComponent(parent);
    // The root may be its own parent, which would otherwise loop for ever.
    if (grandparent == parent) {
      break;
    }
    parent = grandparent;
  }
  return false;
}

// The node `path` names below `root`, walking one exact name at a time; null outside the root
// ("/r" does not hold "/rx") or when a name is missing.
const IndexNode* selectionNode(const IndexNode& root, std::string_view rootPath, std::string_view path) {
  if (path == rootPath) {
    return &root;
  }
  // A root such as "/" already ends in the separator, so "/usr" is accepted without looking for
  // another one.
  const bool rootEndsWithSlash = rootPath.ends_with('/');
  if (!path.starts_with(rootPath) || (!rootEndsWithSlash && path.substr(rootPath.size(), 1) != "/")) {
    return nullptr;
  }
  std::string_view rest = path.substr(rootPath.size());
  const IndexNode* node = &root;
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view name = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    // Skips the empty name before the leading slash, and those from doubled or trailing slashes:
    // below "/r", "/r/a/b" leaves "/a/b", read as "", "a", "b".
    if (name.empty()) {
      continue;
    }
    node = node->children().find(name);
    if (node == nullptr) {
      return nullptr;
    }
  }
  return node;
}

}  // namespace

SelectionSizeSummary SelectionSizeSummary::measure(const std::unordered_set<std::string>& paths, const IndexNode* root,
                                                   std::string_view rootPath, std::stop_token stop) {
  // Returned without an index or after a stop request: no total, and all paths reported as
  // unresolved rather than a partial result.
  const SelectionSizeSummary unknown{paths.size(), std::nullopt, paths.size()};
  if (root == nullptr) {
    return unknown;
  }
  // Ancestors sort before their descendants, so each is counted before they are checked.
  std::vector<std::string_view> sorted(paths.begin(), paths.end());
  std::ranges::sort(sorted);
  std::unordered_set<std::string_view> counted;
  counted.reserve(sorted.size());
  std::int64_t total = 0;
  bool overflowed = false;
  std::size_t unresolved = 0;
  for (const std::string_view path : sorted) {
    if (stop.stop_requested()) {
      return unknown;
    }
    // With /r/a of 10 bytes, /r/a/b of 4 and /r/c of 5 selected, /r/a/b is skipped and the total
    // is 15.
    if (selectionHasCountedAncestor(path, counted)) {
      continue;
    }
    const IndexNode* node = selectionNode(*root, rootPath, path);
    // A negative size counts as not known. The path is not added to `counted`, so selected items
    // below it are still looked up themselves.
    if (node == nullptr || node->size() < 0) {
      ++unresolved;
      continue;
    }
    counted.insert(path);
    std::int64_t sum = 0;
    if (__builtin_add_overflow(total, node->size(), &sum)) {
      // The loop goes on after an overflow so that the unresolved count is still complete.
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
