/*
 * Turns slices of the volume's change journal into the list the window shows. An append converts
 * the entries into a bounded buffer, and the scheduling step then either publishes at once or
 * leaves one timed task to do so. Publication puts the buffer in front of the shown entries, cuts
 * the result to the buffer size and updates the count and the truncation flag. The epoch and total
 * of the last slice are remembered, so that a repeated slice is ignored and a restarted journal is
 * noticed.
 */
#include "Quorrel/viewer/model/ViewerChangeLog.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "Quorrel/preferences/SettingsStore.h"
#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

// The change-log interval in whole milliseconds. The store clamps numbers to 0.1 to 2 s but
// would let a stored value that is not a number through: that reads as the 1 s default.
Clock::Duration changeLogIntervalOf(double seconds) {
  // Converting NaN or an infinity to an integer is undefined, so this check has to come before the
  // cast.
  if (!std::isfinite(seconds)) {
    return std::chrono::seconds(1);
  }
  // Fractions of a millisecond are cut off: 0.25 s gives 250 ms.
  return std::chrono::milliseconds(static_cast<std::int64_t>(std::trunc(seconds * 1000)));
}

// Where a change lies below the viewer's root; the last component for the root itself or a path
// outside it.
std::string changeLogRelativePath(const std::string& path, const std::string& rootPath) {
  // The slash keeps siblings out: below "/data", "/data/x/y" becomes "x/y", while "/database" is
  // outside and shows its last component.
  const std::string prefix = rootPath.ends_with('/') ? rootPath : rootPath + "/";
  if (path != rootPath && path.starts_with(prefix)) {
    return path.substr(prefix.size());
  }
  return std::string(lastPathComponent(path));
}

// Capping before the cast keeps a count above the signed maximum from turning negative.
std::int64_t clampedCount(std::uint64_t count) {
  return static_cast<std::int64_t>(std::min<std::uint64_t>(count, std::numeric_limits<std::int64_t>::max()));
}

}  // namespace

ViewerChangeLog::ViewerChangeLog(ObjectWillChange& willChange, Clock& clock, Schedule schedule, std::string rootPath,
                                 const UserDefaults& settings)
    : changeLog(willChange, {}),
      changeCount(willChange, 0),
      changeLogHistoryTruncated(willChange, false),
      clock_(clock),
      schedule_(std::move(schedule)),
      rootPath_(std::move(rootPath)),
      interval_(changeLogIntervalOf(SettingsStore::changeLogInterval(settings))),
      bufferSize_(SettingsStore::changeLogBufferSize(settings)) {}

ViewerChangeLog::~ViewerChangeLog() {
  if (pendingChangeFlushTask_) {
    pendingChangeFlushTask_->cancel();
  }
}

void ViewerChangeLog::appendChangeJournal(const VolumeChangeJournalSnapshot& journal) {
  // An empty slice still goes through when its total changed, or when it reports a truncation that
  // the log does not show yet.
  if (journalEpoch_ == journal.epoch && journal.entries.empty() && journalTotalCount_ == journal.totalCount &&
      (!journal.truncatedBeforeCursor || *changeLogHistoryTruncated)) {
    return;  // nothing new
  }
  // An epoch not yet set differs from any value, so the first journal takes this branch too.
  if (journalEpoch_ != journal.epoch) {
    // The journal restarted: so does the log, at once.
    journalEpoch_ = journal.epoch;
    journalTotalCount_ = 0;
    cancelPendingFlush();
    pendingChanges_.clear();
    changeLog.set({});
    changeCount.set(0);
    changeLogHistoryTruncated.set(false);
    pendingChangeHistoryTruncated_ = false;
  }
  journalTotalCount_ = journal.totalCount;
  for (const VolumeChangeJournalEntry& entry : journal.entries) {
    pendingChanges_.push_back({
        .id = clampedCount(entry.sequence),
        .updateID = entry.updateID,
        .time = entry.timestamp,
        .relativePath = changeLogRelativePath(entry.change.path, rootPath_),
        .fullPath = entry.change.path,
        .kind = entry.change.kind,
    });
  }
  // A negative size becomes 0 here; cast directly it would be a huge limit.
  const auto limit = static_cast<std::size_t>(std::max<std::int64_t>(bufferSize_, 0));
  if (pendingChanges_.size() > limit) {
    // The buffer runs oldest first, so the front goes: with a limit of 100 and 130 entries, the
    // first 30 are dropped. The total below still counts them.
    pendingChanges_.erase(pendingChanges_.begin(),
                          pendingChanges_.begin() + static_cast<std::ptrdiff_t>(pendingChanges_.size() - limit));
  }
  pendingChangeTotalCount_ = journal.totalCount;
  pendingChangeHistoryTruncated_ = pendingChangeHistoryTruncated_ || journal.truncatedBeforeCursor;
  scheduleChangeLogFlush();
}

void ViewerChangeLog::scheduleChangeLogFlush() {
  // The first change shows without delay. With an interval of 1 s, a change 0.3 s after a
  // publication waits the remaining 0.7 s, and later ones join the task already waiting.
  if (!lastChangeFlush_ || clock_.now() - *lastChangeFlush_ >= interval_) {
    publishChangeLog();
    return;
  }
  if (!pendingChangeFlushTask_) {
    pendingChangeFlushTask_ = schedule_(interval_ - (clock_.now() - *lastChangeFlush_),
                                        [](ViewerChangeLog& log) { log.publishChangeLog(); });
  }
}

void ViewerChangeLog::publishChangeLog() {
  // Also forgets the task that may be running this call; otherwise the next append would find it
  // set and schedule nothing.
  cancelPendingFlush();
  // Leaves the time of the last publication alone, so an empty run does not delay the next change.
  if (pendingChanges_.empty() && !pendingChangeTotalCount_) {
    return;
  }
  lastChangeFlush_ = clock_.now();
  changeCount.set(pendingChangeTotalCount_ ? clampedCount(*pendingChangeTotalCount_)
                                           : *changeCount + std::ssize(pendingChanges_));
  std::vector<ViewerChangeLogEntry> entries = std::exchange(pendingChanges_, {});
  entries.insert(entries.end(), changeLog->begin(), changeLog->end());
  const auto limit = static_cast<std::size_t>(std::max<std::int64_t>(bufferSize_, 0));
  if (entries.size() > limit) {
    entries.resize(limit);  // the end holds the oldest batches
  }
  changeLog.set(std::move(entries));
  pendingChangeTotalCount_.reset();
  // Once shown, the flag stays until a new epoch or `clear`.
  changeLogHistoryTruncated.set(*changeLogHistoryTruncated || pendingChangeHistoryTruncated_);
  pendingChangeHistoryTruncated_ = false;
}

void ViewerChangeLog::reloadChangeLogSettings(const UserDefaults& settings) {
  interval_ = changeLogIntervalOf(SettingsStore::changeLogInterval(settings));
  bufferSize_ = SettingsStore::changeLogBufferSize(settings);
  // Buffered entries are cut later, when they are published, and a publication already scheduled
  // keeps its old wait.
  if (std::ssize(*changeLog) > bufferSize_) {
    std::vector<ViewerChangeLogEntry> trimmed = *changeLog;
    trimmed.resize(static_cast<std::size_t>(bufferSize_));
    changeLog.set(std::move(trimmed));
  }
}

void ViewerChangeLog::clear() {
  changeLog.set({});
  changeCount.set(0);
  changeLogHistoryTruncated.set(false);
  // A scheduled publication is not cancelled; if nothing arrives before it runs, it finds nothing
  // waiting and returns.
  pendingChanges_.clear();
  pendingChangeTotalCount_.reset();
  pendingChangeHistoryTruncated_ = false;
}

void ViewerChangeLog::stop() {
  cancelPendingFlush();
  pendingChanges_.clear();
}

void ViewerChangeLog::cancelPendingFlush() {
  if (pendingChangeFlushTask_) {
    pendingChangeFlushTask_->cancel();
    // The reset matters as much as the cancel, because scheduling only looks at whether a task is
    // present.
    pendingChangeFlushTask_.reset();
  }
}

}  // namespace quorrel
