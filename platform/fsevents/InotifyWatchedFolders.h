#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fsevents/LinearProbeTable.h"

namespace quorrel {

// Where each watched folder of a tree is, by inotify watch: the watch of the folder holding it and
// its name there. A scan's walkers store one entry per folder, so this costs a name (most fit in
// the string itself), a few links and a hash of the path rather than a whole path; a path is built
// only when an event needs one, and a moved folder costs what lies below it, not every folder. Not
// locked: its owner guards it.
class InotifyWatchedFolders {
 public:
  class Arrival;

  // Makes what storing the folder at `path` (which must outlive it) as `watch` takes but the
  // store itself: its owner makes it before taking its lock, so that hashing the path and naming
  // the folder hold no one else back.
  static Arrival arrival(int watch, std::string_view path);
  // Stores a folder. A folder already stored stays where it is unless `replaces`. A folder whose
  // parent is not stored is kept by its whole path.
  void place(Arrival arrival, bool replaces);
  void place(int watch, std::string_view path, bool replaces);
  // The folder of `moved` is now `toName` in the folder of `toParent`, and so is everything below it.
  void move(int moved, int toParent, std::string_view toName);
  // Forgets `watch`; folders stored below it keep the paths they had.
  void erase(int watch);
  // Forgets the folder of `top` and everything below it, and returns their watches.
  std::vector<int> eraseTree(int top);

  bool contains(int watch) const { return folders_.contains(watch); }
  std::size_t size() const { return folders_.size(); }
  std::optional<std::string> path(int watch) const;
  // The watch of the folder stored at `path` (the newer, where one replaced another there).
  std::optional<int> watchAt(std::string_view path) const;

 private:
  static constexpr int kNone = -1;

  // One watched folder: 56 bytes, and its name's own allocation past 15 bytes. Its two slots take
  // 80 bytes, and the tables are three eighths to three quarters full, so a folder costs 110 to 210
  // bytes, where its whole path cost about 250. Links are watches; a folder without parent (the
  // root, or one whose parent was not stored) has its whole path as its name.
  struct Folder {
    int parent = kNone;
    int firstChild = kNone;       // the children, linked both ways, so that a move or a removal
    int nextSibling = kNone;      // reaches what lies below it and nothing else
    int previousSibling = kNone;
    std::uint64_t pathKey = 0;  // its path's hash: its key in watchByPathKey_
    std::string name;
  };

  // The folder stored at `path`, found by the path's hash and checked by its name.
  std::optional<int> find(std::uint64_t pathKey, std::string_view path) const;
  // Places `folder` in `parent` (or by its whole path) under `name`, and keys again what lies below.
  void relocate(int watch, Folder& folder, int parent, std::string_view name, std::uint64_t pathKey);
  // Whether `watch` is `ancestor` or below it.
  bool isWithin(int watch, int ancestor) const;
  // A path taken by an older folder (one replaced there, whose removal is not read yet) goes to
  // the newer.
  void index(int watch, const Folder& folder);
  void unindex(int watch, const Folder& folder);
  void link(int watch, Folder& folder);
  void unlink(int watch, Folder& folder);
  Folder& at(int watch);
  const Folder& at(int watch) const;

  // The kernel numbers an instance's watches one after another, so a watch is its own hash and a
  // scan's folders fill neighbouring slots; a path key is a hash already.
  struct OwnValue {
    std::size_t operator()(std::uint64_t value) const { return static_cast<std::size_t>(value); }
  };

  LinearProbeTable<int, Folder, OwnValue> folders_;
  LinearProbeTable<std::uint64_t, int, OwnValue> watchByPathKey_;
};

class InotifyWatchedFolders::Arrival {
 private:
  friend class InotifyWatchedFolders;

  int watch_ = kNone;
  std::string_view path_;
  std::string_view name_;  // the last in path_
  std::string ownName_;  // name_, made outside the lock
  std::uint64_t pathKey_ = 0;
  std::uint64_t parentKey_ = 0;
};

}  // namespace quorrel
