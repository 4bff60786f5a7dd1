#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fsevents/LinearProbeTable.h"
#include "platform/hash/MixBits.h"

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

  bool contains(Watch watch) const { return placeByWatch_.contains(watch); }
  std::size_t size() const { return placeByWatch_.size(); }
  std::optional<std::string> path(Watch watch) const;
  // The watch of the folder stored at `path` (the newer, where one replaced another there).
  std::optional<Watch> watchAt(std::string_view path) const;

 private:
  // Where a folder is kept in folders_: links between folders are places, half a watch's size.
  using Place = std::uint32_t;
  static constexpr Place kNone = UINT32_MAX;

  // One watched folder: 64 bytes, and its name's own allocation past 15 bytes. With the room the
  // list and the two tables keep for growth, a folder costs 110 to 210 bytes, where its whole path
  // cost about 250. A folder without parent (the root, or one whose parent was not stored) has its
  // whole path as its name.
  struct Folder {
    Watch watch = -1;
    std::uint64_t pathKey = 0;  // its path's hash: its key in placeByPathKey_
    std::string name;
    Place parent = kNone;
    Place firstChild = kNone;       // the children, linked both ways, so that a move or a removal
    Place nextSibling = kNone;      // reaches what lies below it and nothing else
    Place previousSibling = kNone;
  };

  std::optional<Place> placeOf(Watch watch) const;
  // Keeps a new folder for `watch`, in a place a forgotten one left where there is one.
  Place keep(Watch watch);
  void forget(Place place);
  // The folder stored at `path`, found by the path's hash and checked by its name.
  std::optional<Place> find(std::uint64_t pathKey, std::string_view path) const;
  std::string pathOf(Place place) const;
  // Places the folder in `parent` (or by its whole path) under `name`, and keys again what lies below.
  void relocate(Place place, Place parent, std::string_view name, std::uint64_t pathKey);
  // Whether `place` is `ancestor` or below it.
  bool isWithin(Place place, Place ancestor) const;
  // A path taken by an older folder (one replaced there, whose removal is not read yet) goes to
  // the newer.
  void index(Place place);
  void unindex(Place place);
  void link(Place place);
  void unlink(Place place);

  // Watches are numbered one after another in each instance, and instances fill at their own
  // pace: mixed, their numbers spread over the whole table, where taken as they are some stretches
  // held two or three times their share and probes ran for thousands of slots.
  struct MixedWatch {
    std::size_t operator()(Watch watch) const {
      return static_cast<std::size_t>(mixBits(static_cast<std::uint64_t>(watch)));
    }
  };
  // A path key is a hash already.
  struct OwnValue {
    std::size_t operator()(std::uint64_t value) const { return static_cast<std::size_t>(value); }
  };

  std::vector<Folder> folders_;
  std::vector<Place> freePlaces_;  // in folders_, left by forgotten folders
  LinearProbeTable<Watch, Place, MixedWatch> placeByWatch_;
  LinearProbeTable<std::uint64_t, Place, OwnValue> placeByPathKey_;
};

}  // namespace quorrel
