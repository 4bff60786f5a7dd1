/*
 * Gathers watched folders in separate logs under short locks, then moves them into the folder
 * store in batches by swapping each log's buffers out.
 */
#include "platform/fsevents/HandedFolderLog.h"

namespace quorrel {

std::size_t HandedFolderLog::add(std::size_t log, InotifyWatchedFolders::Watch watch, std::string_view path,
                                 bool replaces) {
  Log& written = logs_[log];
  std::lock_guard lock(written.mutex);
  written.paths.append(path);
  written.entries.push_back({watch, written.paths.size(), replaces});
  written_.fetch_add(1, std::memory_order_relaxed);
  return written.entries.size();
}

void HandedFolderLog::storeIn(InotifyWatchedFolders& folders) {
  // A folder written down meanwhile is stored the next time, as if it came just after.
  if (written_.load(std::memory_order_relaxed) == 0) {
    return;
  }
  for (Log& log : logs_) {
    {
      std::lock_guard lock(log.mutex);
      if (log.entries.empty()) {
        continue;
      }
      // Only the swap needs the log's lock, so add() can go on writing while place() works through
      // the taken entries.
      log.entries.swap(log.takenEntries);
      log.paths.swap(log.takenPaths);
      written_.fetch_sub(log.takenEntries.size(), std::memory_order_relaxed);
    }
    const std::string_view paths = log.takenPaths;
    std::size_t pathStart = 0;
    for (const Entry& entry : log.takenEntries) {
      // Paths lie end to end: after "/a" and "/a/b" the ends are 2 and 6, so the second is
      // substr(2, 4).
      folders.place(entry.watch, paths.substr(pathStart, entry.pathEnd - pathStart), entry.replaces);
      pathStart = entry.pathEnd;
    }
    log.takenEntries.clear();
    log.takenPaths.clear();
  }
}

}  // namespace quorrel
