#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/viewer/model/SetterPublished.h"
#include "Quorrel/viewer/model/ViewerChangeLogEntry.h"
#include "Quorrel/viewer/model/ViewerTask.h"
#include "core/volume/records/VolumeChangeJournalSnapshot.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Clock.h"

namespace quorrel {

// The live change log of one viewer: the volume's change journal as the window lists it, newest
// batch first and at most the buffer size long. New entries wait in a buffer and are published at
// most once per change-log interval; a journal of a new epoch empties the log at once. Both the
// interval and the buffer size are the user's settings. Main queue only.
class ViewerChangeLog {
 public:
  // Runs `step` on the main queue after `wait`, while the owner lives.
  using Schedule = std::function<ViewerTask(Clock::Duration wait, std::function<void(ViewerChangeLog&)> step)>;

  // `rootPath` is what the entries' relative paths are relative to.
  ViewerChangeLog(ObjectWillChange& willChange, Clock& clock, Schedule schedule, std::string rootPath,
                  const UserDefaults& settings);
  ~ViewerChangeLog();
  ViewerChangeLog(const ViewerChangeLog&) = delete;
  ViewerChangeLog& operator=(const ViewerChangeLog&) = delete;

  // Takes the entries of a journal slice; they show at the next publication.
  void appendChangeJournal(const VolumeChangeJournalSnapshot& journal);
  // Shows the buffered entries now, whatever the interval.
  void publishChangeLog();
  // Reads the interval and buffer size again; a shorter buffer trims the log at once.
  void reloadChangeLogSettings(const UserDefaults& settings);
  // Empties the log and its buffer for a completed scan; the journal's epoch and count stay.
  void clear();
  // Drops the buffered entries and the publication waiting for them.
  void stop();

  Clock::Duration interval() const { return interval_; }
  std::int64_t bufferSize() const { return bufferSize_; }

  SetterPublished<std::vector<ViewerChangeLogEntry>, ViewerChangeLog> changeLog;  // newest batch first
  SetterPublished<std::int64_t, ViewerChangeLog> changeCount;  // every change of the journal's epoch
  SetterPublished<bool, ViewerChangeLog> changeLogHistoryTruncated;

 private:
  void scheduleChangeLogFlush();
  void cancelPendingFlush();

  Clock& clock_;
  const Schedule schedule_;
  const std::string rootPath_;
  Clock::Duration interval_{};
  std::int64_t bufferSize_ = 0;
  std::optional<std::uint64_t> journalEpoch_;
  std::optional<std::uint64_t> journalTotalCount_;
  std::vector<ViewerChangeLogEntry> pendingChanges_;  // oldest first
  std::optional<std::uint64_t> pendingChangeTotalCount_;
  bool pendingChangeHistoryTruncated_ = false;
  std::optional<Clock::TimePoint> lastChangeFlush_;
  std::optional<ViewerTask> pendingChangeFlushTask_;
};

}  // namespace quorrel
