#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace quorrel {

// Adds an inotify watch to a folder and to every folder below it on one device, walking by
// descriptors: each folder is opened relative to its parent's descriptor (never by its full path)
// and watched through that descriptor before it is listed, so a change made after its listing
// began is never missed. Listing types come from the directory entries; only an entry of unknown
// type is looked at on its own. Several walkers share the work.
class InotifyTreeRegistration {
 public:
  enum class Outcome { complete, watchLimitReached, rootUnwatchable };

  struct Result {
    Outcome outcome = Outcome::complete;
    int rootError = 0;  // errno, for rootUnwatchable
  };

  // Called for each watch added, one call at a time whatever the number of walkers.
  using Watched = std::function<void(int watch, const std::string& path)>;
  // Called for each item found below the root (folders included), one call at a time.
  using Found = std::function<void(std::string path, bool isDirectory)>;

  // `mask` is the watch's event mask; the walk adds IN_ONLYDIR. `found` may be empty.
  InotifyTreeRegistration(int inotify, std::uint32_t mask, dev_t device, std::size_t walkers);

  // Blocks until the whole tree is watched or a watch could not be added for lack of room.
  Result watch(const std::string& rootPath, const Watched& watched, const Found& found) const;

  // One walker for each core this process may run on.
  static std::size_t usableWalkers();

 private:
  int inotify_;
  std::uint32_t mask_;
  dev_t device_;
  std::size_t walkers_;
};

}  // namespace quorrel
