#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fsevents/InotifyWatchedFolders.h"

namespace quorrel {

// The folders a scan's walkers watched and their owner has not stored yet, in one log per walker
// (a walker to an inotify instance, as far as they go): a walker writes its folder down under its
// own log's lock, which another seldom shares, and the owner stores them all at once, so that no
// walker waits for the store or for another walker.
class HandedFolderLog {
 public:
  explicit HandedFolderLog(std::size_t logs) : logs_(logs) {}

  // Writes down that `path` is watched as `watch`, and returns how many folders log `log` holds.
  std::size_t add(std::size_t log, InotifyWatchedFolders::Watch watch, std::string_view path, bool replaces);

  // Stores every folder written down in `folders` and forgets it, each log's in the order it was
  // written. One caller at a time: the owner, under the lock that guards `folders`.
  void storeIn(InotifyWatchedFolders& folders);

 private:
  struct Entry {
    InotifyWatchedFolders::Watch watch;
    std::size_t pathEnd;  // in the log's paths, where the previous entry's ended it begins
    bool replaces;
  };
  struct Log {
    std::mutex mutex;
    std::vector<Entry> entries;  // under mutex
    std::string paths;           // under mutex
    // What storeIn() took last, emptied: swapped in, it keeps the room it had.
    std::vector<Entry> takenEntries;
    std::string takenPaths;
  };

  std::vector<Log> logs_;  // never resized
  // How many folders the logs hold: the owner stores before every lookup, and mostly none.
  std::atomic<std::size_t> written_{0};
};

}  // namespace quorrel
