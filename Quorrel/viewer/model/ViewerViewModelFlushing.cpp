#include <algorithm>
#include <limits>

#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "platform/fs/FilePath.h"

// How buffered scan data reaches the screen at the refresh pace: the heavy flush of the one
// waiting index update, the light flush of progress, and the change log of live changes. Each
// buffer holds only its newest value; a flush runs at once when the last one is at least an
// interval old, else exactly one delayed step waits for the rest of the interval.
namespace quorrel {
namespace {

// Where a change lies below the viewer's root; the last component for the root itself or a path
// outside it.
std::string changeLogRelativePath(const std::string& path, const std::string& rootPath) {
  const std::string prefix = rootPath.ends_with('/') ? rootPath : rootPath + "/";
  if (path != rootPath && path.starts_with(prefix)) {
    return path.substr(prefix.size());
  }
  return std::string(lastPathComponent(path));
}

bool endsScanOrStream(IndexUpdate::Kind kind) {
  using Kind = IndexUpdate::Kind;
  return kind == Kind::scanComplete || kind == Kind::scanAborted || kind == Kind::streamDegraded ||
         kind == Kind::volumeShutdown;
}

void cancelViewerStep(std::optional<ViewerTask>& task) {
  if (task) {
    task->cancel();
    task.reset();
  }
}

}  // namespace

void ViewerViewModel::bufferIndexUpdate(IndexUpdate update) {
  const bool carriesProgress = update.progress.has_value();
  const IndexUpdate::Kind kind = update.kind;
  if (carriesProgress) {
    bufferedProgress = update.progress;
  }
  bufferedUpdate = std::move(update);
  if (endsScanOrStream(kind)) {
    // Terminal events never wait for the pace.
    cancelViewerStep(pendingFlushTask);
    cancelViewerStep(pendingLightFlushTask);
    flushBufferedUpdate();
    return;
  }
  scheduleBufferedUpdateFlush();
  if (carriesProgress) {
    scheduleLightFlush();
  }
}

void ViewerViewModel::scheduleBufferedUpdateFlush() {
  const Duration interval = heavyFlushInterval();
  if (!lastFlush) {
    flushBufferedUpdate();
    return;
  }
  const Duration elapsed = services_.clock.now() - *lastFlush;
  if (elapsed >= interval) {
    flushBufferedUpdate();
    return;
  }
  if (!pendingFlushTask) {
    // Re-plans when it wakes: an interval that grew meanwhile makes it wait again.
    pendingFlushTask = afterDelay(interval - elapsed, [](ViewerViewModel& model) {
      model.pendingFlushTask.reset();
      model.scheduleBufferedUpdateFlush();
    });
  }
}

void ViewerViewModel::flushBufferedUpdate() {
  cancelViewerStep(pendingFlushTask);
  if (!bufferedUpdate) {
    return;
  }
  const IndexUpdate update = std::move(*bufferedUpdate);
  bufferedUpdate.reset();
  const Clock::TimePoint now = services_.clock.now();
  lastFlush = now;
  if (update.progress) {
    bufferedProgress.reset();
    lastLightFlush = now;
  } else if (bufferedProgress &&
             (update.kind == IndexUpdate::Kind::scanComplete || update.kind == IndexUpdate::Kind::scanAborted)) {
    // The last progress of a finished scan is on screen before its end.
    scanProgress = std::exchange(bufferedProgress, std::nullopt);
    lastLightFlush = now;
  }
  applyFlushedUpdate(update);
}

void ViewerViewModel::scheduleLightFlush() {
  if (!lastLightFlush || services_.clock.now() - *lastLightFlush >= lightFlushInterval) {
    publishBufferedProgress();
    return;
  }
  if (!pendingLightFlushTask) {
    pendingLightFlushTask = afterDelay(lightFlushInterval - (services_.clock.now() - *lastLightFlush),
                                       [](ViewerViewModel& model) { model.publishBufferedProgress(); });
  }
}

void ViewerViewModel::publishBufferedProgress() {
  cancelViewerStep(pendingLightFlushTask);
  if (!bufferedProgress) {
    return;
  }
  lastLightFlush = services_.clock.now();
  scanProgress = std::exchange(bufferedProgress, std::nullopt);
}

void ViewerViewModel::appendChangeJournal(const VolumeChangeJournalSnapshot& journal) {
  if (presentationChangeEpoch == journal.epoch && journal.entries.empty() &&
      presentationChangeTotalCount == journal.totalCount &&
      (!journal.truncatedBeforeCursor || *changeLogHistoryTruncated)) {
    return;  // nothing new
  }
  if (presentationChangeEpoch != journal.epoch) {
    // The journal restarted: so does the log, at once.
    presentationChangeEpoch = journal.epoch;
    presentationChangeTotalCount = 0;
    cancelViewerStep(pendingChangeFlushTask);
    pendingChanges.clear();
    changeLog = std::vector<ChangeLogEntry>{};
    changeCount = 0;
    changeLogHistoryTruncated = false;
    pendingChangeHistoryTruncated = false;
  }
  presentationChangeTotalCount = journal.totalCount;
  for (const VolumeChangeJournalEntry& entry : journal.entries) {
    pendingChanges.push_back({
        .id = static_cast<std::int64_t>(
            std::min<std::uint64_t>(entry.sequence, std::numeric_limits<std::int64_t>::max())),
        .updateID = entry.updateID,
        .time = entry.timestamp,
        .relativePath = changeLogRelativePath(entry.change.path, *rootPath),
        .fullPath = entry.change.path,
        .kind = entry.change.kind,
    });
  }
  const auto limit = static_cast<std::size_t>(std::max<std::int64_t>(changeLogBufferSize, 0));
  if (pendingChanges.size() > limit) {
    pendingChanges.erase(pendingChanges.begin(),
                         pendingChanges.begin() + static_cast<std::ptrdiff_t>(pendingChanges.size() - limit));
  }
  pendingChangeTotalCount = journal.totalCount;
  pendingChangeHistoryTruncated = pendingChangeHistoryTruncated || journal.truncatedBeforeCursor;
  scheduleChangeLogFlush();
}

void ViewerViewModel::scheduleChangeLogFlush() {
  if (!lastChangeFlush || services_.clock.now() - *lastChangeFlush >= changeLogInterval) {
    publishChangeLog();
    return;
  }
  if (!pendingChangeFlushTask) {
    pendingChangeFlushTask = afterDelay(changeLogInterval - (services_.clock.now() - *lastChangeFlush),
                                        [](ViewerViewModel& model) { model.publishChangeLog(); });
  }
}

void ViewerViewModel::publishChangeLog() {
  cancelViewerStep(pendingChangeFlushTask);
  if (pendingChanges.empty() && !pendingChangeTotalCount) {
    return;
  }
  lastChangeFlush = services_.clock.now();
  if (pendingChangeTotalCount) {
    changeCount = static_cast<std::int64_t>(
        std::min<std::uint64_t>(*pendingChangeTotalCount, std::numeric_limits<std::int64_t>::max()));
  } else {
    changeCount = *changeCount + std::ssize(pendingChanges);
  }
  std::vector<ChangeLogEntry> entries = std::exchange(pendingChanges, {});
  entries.insert(entries.end(), changeLog->begin(), changeLog->end());
  const auto limit = static_cast<std::size_t>(std::max<std::int64_t>(changeLogBufferSize, 0));
  if (entries.size() > limit) {
    entries.resize(limit);  // the end holds the oldest batches
  }
  changeLog = std::move(entries);
  pendingChangeTotalCount.reset();
  changeLogHistoryTruncated = *changeLogHistoryTruncated || pendingChangeHistoryTruncated;
  pendingChangeHistoryTruncated = false;
}

}  // namespace quorrel
