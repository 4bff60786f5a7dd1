/*
 * Keeps watched folders as a tree of linked records in one vector, reached through two tables: by
 * watch and by a hash of the path. Placing or moving a folder looks up its parent, then links the
 * record there and files it under its key. Since a key is built from the parent's key, a changed
 * key is carried down to all that lies below. A record has to leave the path table and its sibling
 * list while it still holds its old key and parent, because both removals read them.
 */
#include "platform/fsevents/InotifyWatchedFolders.h"

#include <algorithm>
#include <functional>

#include "platform/hash/HashCombine.h"

namespace quorrel {
namespace {

// The key of a path without names, such as "/", and the seed for the first name of any other path.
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

// For "/srv//data/" the empty pieces are skipped: name is "data", parent is the key of "/srv" and
// path extends that key with "data". The name is a view into the argument, which parentPath()
// relies on.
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
  // `name` must point into `path`, since its offset is taken by subtracting pointers. "/srv/data"
  // is cut to "/srv/" and then to "/srv"; for "/srv" the "/" stays.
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
  const std::optional<Place> stored = placeOf(watch);
  if (stored && !replaces) {
    return;
  }
  const PathKeys keys = pathKeys(path);
  std::optional<Place> parent;
  if (!keys.name.empty()) {
    // Finds nothing when the parent is not stored; the folder is then kept by its whole path.
    parent = find(keys.parent, parentPath(path, keys.name));
  }
  if (stored) {
    // A parent below the folder itself can only come of stale paths: it keeps its whole path.
    if (parent && !isWithin(*parent, *stored)) {
      relocate(*stored, *parent, keys.name, keys.path);
    } else {
      relocate(*stored, kNone, path, keys.path);
    }
    return;
  }
  // keep() may grow folders_ and so move every record: take references only after it.
  const Place place = keep(watch);
  Folder& folder = folders_[place];
  folder.pathKey = keys.path;
  if (parent) {
    folder.parent = *parent;
    folder.name = keys.name;
  } else {
    folder.name = path;
  }
  index(place);
  link(place);
}

void InotifyWatchedFolders::move(Watch moved, Watch toParent, std::string_view toName) {
  const std::optional<Place> movedPlace = placeOf(moved);
  const std::optional<Place> parentPlace = placeOf(toParent);
  // Moving a folder into itself or below itself would close a loop of parents, and pathOf() and
  // isWithin() would never end.
  if (!movedPlace || !parentPlace || isWithin(*parentPlace, *movedPlace)) {
    return;
  }
  relocate(*movedPlace, *parentPlace, toName, extendedKey(folders_[*parentPlace].pathKey, toName));
}

void InotifyWatchedFolders::erase(Watch watch) {
  const std::optional<Place> place = placeOf(watch);
  if (!place) {
    return;
  }
  if (folders_[*place].firstChild != kNone) {
    // Their paths, and so their keys, stay as they were.
    const std::string base = pathOf(*place);
    while (folders_[*place].firstChild != kNone) {
      const Place child = folders_[*place].firstChild;
      // Comes before the parent is cleared, because it moves the parent's firstChild on, which is
      // also what ends this loop.
      unlink(child);
      Folder& orphan = folders_[child];
      std::string whole = base;
      appendName(whole, orphan.name);
      orphan.parent = kNone;
      orphan.name = std::move(whole);
    }
  }
  unindex(*place);
  unlink(*place);
  forget(*place);
}

std::vector<InotifyWatchedFolders::Watch> InotifyWatchedFolders::eraseTree(Watch top) {
  const std::optional<Place> topPlace = placeOf(top);
  if (!topPlace) {
    return {};
  }
  unlink(*topPlace);
  std::vector<Place> places{*topPlace};
  // The list grows as it is read, so the loop goes by index: push_back may reallocate. `top` comes
  // first, and each folder comes before those below it.
  for (std::size_t next = 0; next < places.size(); ++next) {
    unindex(places[next]);
    for (Place child = folders_[places[next]].firstChild; child != kNone; child = folders_[child].nextSibling) {
      places.push_back(child);
    }
  }
  std::vector<Watch> watches;
  watches.reserve(places.size());
  // A second pass, because forget() wipes the links the first one follows.
  for (const Place place : places) {
    watches.push_back(folders_[place].watch);
    forget(place);
  }
  return watches;
}

std::optional<std::string> InotifyWatchedFolders::path(Watch watch) const {
  const std::optional<Place> place = placeOf(watch);
  return place ? std::optional(pathOf(*place)) : std::nullopt;
}

std::optional<InotifyWatchedFolders::Watch> InotifyWatchedFolders::watchAt(std::string_view path) const {
  const std::optional<Place> place = find(pathKeys(path).path, path);
  // The path must have no trailing slash: "/srv/data/" has the key of "/srv/data", but find() then
  // rejects it by name.
  return place ? std::optional(folders_[*place].watch) : std::nullopt;
}

std::optional<InotifyWatchedFolders::Place> InotifyWatchedFolders::placeOf(Watch watch) const {
  const Place* const place = placeByWatch_.find(watch);
  return place ? std::optional(*place) : std::nullopt;
}

InotifyWatchedFolders::Place InotifyWatchedFolders::keep(Watch watch) {
  Place place = 0;
  if (freePlaces_.empty()) {
    place = static_cast<Place>(folders_.size());
    folders_.emplace_back();
  } else {
    place = freePlaces_.back();
    freePlaces_.pop_back();
  }
  // A reused place was reset by forget(), so only the watch needs setting here.
  folders_[place].watch = watch;
  *placeByWatch_.insert(watch).first = place;
  return place;
}

void InotifyWatchedFolders::forget(Place place) {
  // Needs the watch, so it runs before the record is reset. Callers have already taken the folder
  // out of the path table and its sibling list.
  placeByWatch_.erase(folders_[place].watch);
  folders_[place] = Folder{};  // and its name's memory with it
  freePlaces_.push_back(place);
}

std::optional<InotifyWatchedFolders::Place> InotifyWatchedFolders::find(std::uint64_t pathKey,
                                                                         std::string_view path) const {
  const Place* const indexed = placeByPathKey_.find(pathKey);
  if (indexed == nullptr) {
    return std::nullopt;
  }
  const Folder& folder = folders_[*indexed];
  // A parentless folder must match the whole path. Any other is checked by its last name alone,
  // and the hash stands for the rest: for "data" in "/srv/data", 9 - 4 - 1 = 4 is the slash before
  // the name.
  const bool named = folder.parent == kNone ? folder.name == path
                                            : path.size() > folder.name.size() && path.ends_with(folder.name) &&
                                                  path[path.size() - folder.name.size() - 1] == '/';
  return named ? std::optional(*indexed) : std::nullopt;
}

std::string InotifyWatchedFolders::pathOf(Place place) const {
  std::vector<const Folder*> chain;
  for (Place link = place; link != kNone; link = folders_[link].parent) {
    chain.push_back(&folders_[link]);
  }
  // The last link has no parent, so its name is a whole path. The chain "photos", "docs", "/srv"
  // is read backwards into "/srv/docs/photos".
  std::string path = chain.back()->name;
  for (auto folder = chain.rbegin() + 1; folder != chain.rend(); ++folder) {
    appendName(path, (*folder)->name);
  }
  return path;
}

void InotifyWatchedFolders::relocate(Place place, Place parent, std::string_view name, std::uint64_t pathKey) {
  unindex(place);
  unlink(place);
  Folder& folder = folders_[place];
  // The key stays the same when, for example, a folder kept as "/srv/data" becomes "data" under
  // "/srv"; the keys below it are then still right.
  const bool rekeys = pathKey != folder.pathKey;
  folder.parent = parent;
  folder.name = name;
  folder.pathKey = pathKey;
  index(place);
  link(place);
  if (!rekeys) {
    return;
  }
  // What lies below moved with it.
  std::vector<Place> below;
  for (Place child = folder.firstChild; child != kNone; child = folders_[child].nextSibling) {
    below.push_back(child);
  }
  while (!below.empty()) {
    const Place moved = below.back();
    below.pop_back();
    unindex(moved);
    Folder& descendant = folders_[moved];
    // The parent has its new key by now, as children are added to the list only after their parent
    // was keyed again.
    descendant.pathKey = extendedKey(folders_[descendant.parent].pathKey, descendant.name);
    index(moved);
    for (Place child = descendant.firstChild; child != kNone; child = folders_[child].nextSibling) {
      below.push_back(child);
    }
  }
}

bool InotifyWatchedFolders::isWithin(Place place, Place ancestor) const {
  for (Place link = place; link != kNone; link = folders_[link].parent) {
    if (link == ancestor) {
      return true;
    }
  }
  return false;
}

void InotifyWatchedFolders::index(Place place) {
  *placeByPathKey_.insert(folders_[place].pathKey).first = place;
}

void InotifyWatchedFolders::unindex(Place place) {
  const std::uint64_t pathKey = folders_[place].pathKey;
  // The entry may belong to a newer folder. If watch 7 and then watch 9 were stored at "/srv/a",
  // erasing 7 must leave the entry that leads to 9.
  if (const Place* const indexed = placeByPathKey_.find(pathKey); indexed != nullptr && *indexed == place) {
    placeByPathKey_.erase(pathKey);
  }
}

void InotifyWatchedFolders::link(Place place) {
  Folder& folder = folders_[place];
  if (folder.parent == kNone) {
    return;
  }
  Folder& parent = folders_[folder.parent];
  folder.previousSibling = kNone;
  // New children go in front, so linking takes the same few steps however many siblings there are.
  folder.nextSibling = parent.firstChild;
  if (parent.firstChild != kNone) {
    folders_[parent.firstChild].previousSibling = place;
  }
  parent.firstChild = place;
}

void InotifyWatchedFolders::unlink(Place place) {
  Folder& folder = folders_[place];
  // Without a previous sibling the folder is the first child, so the parent's firstChild has to
  // move on instead.
  if (folder.previousSibling != kNone) {
    folders_[folder.previousSibling].nextSibling = folder.nextSibling;
  } else if (folder.parent != kNone && folders_[folder.parent].firstChild == place) {
    folders_[folder.parent].firstChild = folder.nextSibling;
  }
  if (folder.nextSibling != kNone) {
    folders_[folder.nextSibling].previousSibling = folder.previousSibling;
  }
  // link() does not touch these for a parentless folder, so old values left here would later lead
  // unlink() to the wrong siblings.
  folder.previousSibling = kNone;
  folder.nextSibling = kNone;
}

}  // namespace quorrel
