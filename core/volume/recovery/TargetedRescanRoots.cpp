/*
 * Reduces file events to directories worth rescanning and folds them into the roots already
 * waiting. normalize() turns a batch of deltas into directory paths and merge() adds paths to a
 * pending list, with liesIn() as the containment test for both. No state is held: pending and
 * in-flight roots come in as arguments and the new list is the result.
 */
#include "core/volume/recovery/TargetedRescanRoots.h"

#include <algorithm>
#include <set>

#include "platform/fsevents/FileEventFlags.h"

namespace quorrel {

bool TargetedRescanRoots::liesIn(std::string_view path, std::string_view root) {
  if (path == root) {
    return true;
  }
  if (root.empty() || !path.starts_with(root)) {
    return false;
  }
  // The character after the prefix must be a separator: `/a` holds `/a/b` but not `/ab`. A root
  // ending in `/` already includes it.
  return root.back() == '/' || (path.size() > root.size() && path[root.size()] == '/');
}

std::vector<std::string> TargetedRescanRoots::merge(std::vector<std::string> pending,
                                                    const std::vector<std::string>& newPaths,
                                                    const std::vector<std::string>& inFlight,
                                                    const std::string& scanRoot, std::int64_t limit) {
  const auto capacity = static_cast<std::size_t>(std::max<std::int64_t>(limit, 1));
  for (const std::string& path : newPaths) {
    auto covers = [&](const std::string& root) { return liesIn(path, root); };
    if (std::ranges::any_of(inFlight, covers) || std::ranges::any_of(pending, covers)) {
      continue;
    }
    // Erasing before the capacity test lets a parent take its children's place: at limit 2, {/a/b,
    // /c} plus /a gives {/c, /a}, not a collapse.
    std::erase_if(pending, [&](const std::string& root) { return liesIn(root, path); });
    if (pending.size() >= capacity) {
      return {scanRoot};
    }
    pending.push_back(path);
  }
  return pending;
}

std::vector<std::string> TargetedRescanRoots::normalize(const std::vector<FSDelta>& deltas,
                                                        const ExclusionRules& exclusions,
                                                        const std::function<bool(const std::string&)>& isDirectory) {
  std::set<std::string> roots;
  for (const FSDelta& delta : deltas) {
    if (exclusions.isExcluded(delta.path)) {
      continue;
    }
    std::string root = delta.path;
    if ((delta.flagsRaw & FileEventFlags::itemIsDir) == 0 && !isDirectory(delta.path)) {
      const std::size_t slash = root.rfind('/');
      // `/a/b` gives `/a`, `/b` gives `/`, and a name without a slash has no parent to rescan and
      // is skipped.
      root = slash == std::string::npos ? std::string() : root.substr(0, slash == 0 ? 1 : slash);
      if (root.empty()) {
        continue;
      }
    }
    if (!exclusions.isExcluded(root)) {
      roots.insert(std::move(root));
    }
  }
  std::vector<std::string> kept;
  for (const std::string& root : roots) {
    if (kept.empty() || !liesIn(root, kept.back())) {
      kept.push_back(root);
    }
  }
  return kept;
}

}  // namespace quorrel
