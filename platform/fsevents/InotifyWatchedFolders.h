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
  // A watch, as its owner numbers it: the kernel's watch descriptor, with the instance it belongs
  // to where the owner has several.
  using Watch = std::int64_t;

  // Stores a folder. A folder already stored stays where it is unless `replaces`. A folder whose
  // parent is not stored is kept by its whole path.
  void place(Watch watch, std::string_view path, bool replaces);
  // The folder of `moved` is now `toName` in the folder of `toParent`, and so is everything below it.
  void move(Watch moved, Watch toParent, std::string_view toName);
  // Forgets `watch`; folders stored below it keep the paths they had.
  void erase(Watch watch);
  // Forgets the folder of `top` and everything below it, and returns their watches.
  std::vector<Watch> eraseTree(Watch top);

  bool contains(Watch watch) const { return folders_.contains(watch); }
  std::size_t size() const { return folders_.size(); }
  std::optional<std::string> path(Watch watch) const;
  // The watch of the folder stored at `path` (the newer, where one replaced another there).
  std::optional<Watch> watchAt(std::string_view path) const;

 private:
  static constexpr Watch kNone = -1;

  // One watched folder: 56 bytes, and its name's own allocation past 15 bytes. Its two slots take
  // 80 bytes, and the tables are three eighths to three quarters full, so a folder costs 110 to 210
  // bytes, where its whole path cost about 250. Links are watches; a folder without parent (the
  // root, or one whose parent was not stored) has its whole path as its name.
  struct Folder {
    Watch parent = kNone;
    Watch firstChild = kNone;       // the children, linked both ways, so that a move or a removal
    Watch nextSibling = kNone;      // reaches what lies below it and nothing else
    Watch previousSibling = kNone;
    std::uint64_t pathKey = 0;  // its path's hash: its key in watchByPathKey_
    std::string name;
  };

  // The folder stored at `path`, found by the path's hash and checked by its name.
  std::optional<Watch> find(std::uint64_t pathKey, std::string_view path) const;
  // Places `folder` in `parent` (or by its whole path) under `name`, and keys again what lies below.
  void relocate(Watch watch, Folder& folder, Watch parent, std::string_view name, std::uint64_t pathKey);
  // Whether `watch` is `ancestor` or below it.
  bool isWithin(Watch watch, Watch ancestor) const;
  // A path taken by an older folder (one replaced there, whose removal is not read yet) goes to
  // the newer.
  void index(Watch watch, const Folder& folder);
  void unindex(Watch watch, const Folder& folder);
  void link(Watch watch, Folder& folder);
  void unlink(Watch watch, Folder& folder);
  Folder& at(Watch watch);
  const Folder& at(Watch watch) const;

  // Watches are numbered one after another in each instance, and instances fill at their own
  // pace: mixed, their numbers spread over the whole table, where taken as they are some stretches
  // held two or three times their share and probes ran for thousands of slots.
  struct MixedWatch {
    std::size_t operator()(Watch watch) const {
      auto mixed = static_cast<std::uint64_t>(watch);
      mixed = (mixed ^ (mixed >> 33)) * 0xFF51AFD7ED558CCDULL;
      mixed = (mixed ^ (mixed >> 33)) * 0xC4CEB9FE1A85EC53ULL;
      return static_cast<std::size_t>(mixed ^ (mixed >> 33));
    }
  };
  // A path key is a hash already.
  struct OwnValue {
    std::size_t operator()(std::uint64_t value) const { return static_cast<std::size_t>(value); }
  };

  LinearProbeTable<Watch, Folder, MixedWatch> folders_;
  LinearProbeTable<std::uint64_t, Watch, OwnValue> watchByPathKey_;
};

}  // namespace quorrel
