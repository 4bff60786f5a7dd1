#include "platform/fsevents/InotifyWatchedFolders.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "platform/hash/HashCombine.h"

namespace quorrel {
namespace {

constexpr std::uint64_t kEmptyPathKey = 0x51ED2701A3B5C7E9ULL;

std::uint64_t extendedKey(std::uint64_t key, std::string_view name) {
  std::size_t seed = key;
  hashFeed(seed, name);
  return seed;
}

// A path's hash over its names (empty ones skipped, as the kernel does), so that a folder's key
// follows from its parent's and its own name.
struct PathKeys {
  std::uint64_t parent = kEmptyPathKey;
  std::uint64_t path = kEmptyPathKey;
  std::string_view name;  // the last one; empty for "/"
};

PathKeys pathKeys(std::string_view path) {
  PathKeys keys;
  for (std::size_t start = 0; start < path.size();) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (end > start) {
      keys.name = path.substr(start, end - start);
      keys.parent = keys.path;
      keys.path = extendedKey(keys.path, keys.name);
    }
    start = end + 1;
  }
  return keys;
}

// The path of the folder holding the item `name` ends `path` with.
std::string_view parentPath(std::string_view path, std::string_view name) {
  std::string_view parent = path.substr(0, static_cast<std::size_t>(name.data() - path.data()));
  while (parent.size() > 1 && parent.ends_with('/')) {
    parent.remove_suffix(1);
  }
  return parent;
}

void appendName(std::string& path, std::string_view name) {
  if (path.empty() || path.back() != '/') {
    path += '/';
  }
  path += name;
}

}  // namespace

void InotifyWatchedFolders::place(Watch watch, std::string_view path, bool replaces) {
  Folder* const stored = folders_.find(watch);
  if (stored != nullptr && !replaces) {
    return;
  }
  const PathKeys keys = pathKeys(path);
  std::optional<Watch> parent;
  if (!keys.name.empty()) {
    parent = find(keys.parent, parentPath(path, keys.name));
  }
  if (stored != nullptr) {
    // A parent below the folder itself can only come of stale paths: it keeps its whole path.
    if (parent && !isWithin(*parent, watch)) {
      relocate(watch, *stored, *parent, keys.name, keys.path);
    } else {
      relocate(watch, *stored, kNone, path, keys.path);
    }
    return;
  }
  Folder& folder = *folders_.insert(watch).first;
  folder.pathKey = keys.path;
  if (parent) {
    folder.parent = *parent;
    folder.name = keys.name;
  } else {
    folder.name = path;
  }
  *watchByPathKey_.insert(keys.path).first = watch;  // an older folder's key included: see index()
  link(watch, folder);
}

void InotifyWatchedFolders::move(Watch moved, Watch toParent, std::string_view toName) {
  if (!folders_.contains(moved) || !folders_.contains(toParent) || isWithin(toParent, moved)) {
    return;
  }
  relocate(moved, at(moved), toParent, toName, extendedKey(at(toParent).pathKey, toName));
}

void InotifyWatchedFolders::erase(Watch watch) {
  Folder* const found = folders_.find(watch);
  if (found == nullptr) {
    return;
  }
  Folder& folder = *found;
  if (folder.firstChild != kNone) {
    // Their paths, and so their keys, stay as they were.
    const std::string base = path(watch).value_or(std::string());
    while (folder.firstChild != kNone) {
      const Watch child = folder.firstChild;
      Folder& orphan = at(child);
      unlink(child, orphan);
      std::string whole = base;
      appendName(whole, orphan.name);
      orphan.parent = kNone;
      orphan.name = std::move(whole);
    }
  }
  unindex(watch, folder);
  unlink(watch, folder);
  folders_.erase(watch);
}

std::vector<Watch> InotifyWatchedFolders::eraseTree(Watch top) {
  if (!folders_.contains(top)) {
    return {};
  }
  unlink(top, at(top));
  std::vector<Watch> watches{top};
  for (std::size_t next = 0; next < watches.size(); ++next) {
    const Folder& folder = at(watches[next]);
    unindex(watches[next], folder);
    for (Watch child = folder.firstChild; child != kNone; child = at(child).nextSibling) {
      watches.push_back(child);
    }
  }
  for (const Watch watch : watches) {
    folders_.erase(watch);
  }
  return watches;
}

std::optional<std::string> InotifyWatchedFolders::path(Watch watch) const {
  std::vector<const Folder*> chain;
  for (Watch link = watch; link != kNone;) {
    const Folder* const found = folders_.find(link);
    if (found == nullptr) {
      return std::nullopt;
    }
    chain.push_back(found);
    link = found->parent;
  }
  std::string path = chain.back()->name;
  for (auto folder = chain.rbegin() + 1; folder != chain.rend(); ++folder) {
    appendName(path, (*folder)->name);
  }
  return path;
}

std::optional<Watch> InotifyWatchedFolders::watchAt(std::string_view path) const {
  return find(pathKeys(path).path, path);
}

std::optional<Watch> InotifyWatchedFolders::find(std::uint64_t pathKey, std::string_view path) const {
  const Watch* const indexed = watchByPathKey_.find(pathKey);
  if (indexed == nullptr) {
    return std::nullopt;
  }
  const Folder& folder = at(*indexed);
  const bool named = folder.parent == kNone ? folder.name == path
                                            : path.size() > folder.name.size() && path.ends_with(folder.name) &&
                                                  path[path.size() - folder.name.size() - 1] == '/';
  return named ? std::optional(*indexed) : std::nullopt;
}

void InotifyWatchedFolders::relocate(Watch watch, Folder& folder, Watch parent, std::string_view name,
                                     std::uint64_t pathKey) {
  unindex(watch, folder);
  unlink(watch, folder);
  const bool rekeys = pathKey != folder.pathKey;
  folder.parent = parent;
  folder.name = name;
  folder.pathKey = pathKey;
  index(watch, folder);
  link(watch, folder);
  if (!rekeys) {
    return;
  }
  // What lies below moved with it.
  std::vector<Watch> below;
  for (Watch child = folder.firstChild; child != kNone; child = at(child).nextSibling) {
    below.push_back(child);
  }
  while (!below.empty()) {
    const Watch moved = below.back();
    below.pop_back();
    Folder& descendant = at(moved);
    unindex(moved, descendant);
    descendant.pathKey = extendedKey(at(descendant.parent).pathKey, descendant.name);
    index(moved, descendant);
    for (Watch child = descendant.firstChild; child != kNone; child = at(child).nextSibling) {
      below.push_back(child);
    }
  }
}

bool InotifyWatchedFolders::isWithin(Watch watch, Watch ancestor) const {
  for (Watch link = watch; link != kNone; link = at(link).parent) {
    if (link == ancestor) {
      return true;
    }
  }
  return false;
}

void InotifyWatchedFolders::index(Watch watch, const Folder& folder) {
  *watchByPathKey_.insert(folder.pathKey).first = watch;
}

void InotifyWatchedFolders::unindex(Watch watch, const Folder& folder) {
  if (const Watch* const indexed = watchByPathKey_.find(folder.pathKey); indexed != nullptr && *indexed == watch) {
    watchByPathKey_.erase(folder.pathKey);
  }
}

InotifyWatchedFolders::Folder& InotifyWatchedFolders::at(Watch watch) {
  return const_cast<Folder&>(std::as_const(*this).at(watch));
}

const InotifyWatchedFolders::Folder& InotifyWatchedFolders::at(Watch watch) const {
  const Folder* const found = folders_.find(watch);
  if (found == nullptr) {
    throw std::out_of_range("no watched folder has this watch");
  }
  return *found;
}

void InotifyWatchedFolders::link(Watch watch, Folder& folder) {
  if (folder.parent == kNone) {
    return;
  }
  Folder& parent = at(folder.parent);
  folder.previousSibling = kNone;
  folder.nextSibling = parent.firstChild;
  if (parent.firstChild != kNone) {
    at(parent.firstChild).previousSibling = watch;
  }
  parent.firstChild = watch;
}

void InotifyWatchedFolders::unlink(Watch watch, Folder& folder) {
  if (folder.previousSibling != kNone) {
    at(folder.previousSibling).nextSibling = folder.nextSibling;
  } else if (folder.parent != kNone && at(folder.parent).firstChild == watch) {
    at(folder.parent).firstChild = folder.nextSibling;
  }
  if (folder.nextSibling != kNone) {
    at(folder.nextSibling).previousSibling = folder.previousSibling;
  }
  folder.previousSibling = kNone;
  folder.nextSibling = kNone;
}

}  // namespace quorrel
