#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/scanner/BoundedScanEventBuffer.h"
#include "core/scanner/FilesystemEnumerating.h"
#include "core/scanner/FilesystemPathNamespace.h"
#include "core/scanner/ScanEventBatcher.h"
#include "core/coverage/records/ScanProgress.h"
#include "core/scanner/ScanRecordMaker.h"
#include "core/scanner/ScanRootProbe.h"
#include "core/scanner/ScanTerminalResultStore.h"
#include "core/scanner/ScanUnreadableAccumulator.h"
#include "core/coverage/records/ScanUnreadableObservation.h"
#include "core/scanner/Scanner.h"
#include "platform/dispatch/OneShotTimer.h"

namespace quorrel {

// The work of one scan, on its producer thread: probe and validate the root (ScanRootProbe), open
// the walk (openScanWalk), turn its steps into records (ScanRecordMaker) and events
// (ScanEventBatcher), and close. It is the only writer of the scan state below; it shares only the
// buffer and the result store with the consumer.
class ScannerProducer {
 public:
  ScannerProducer(Scanner configuration, std::shared_ptr<BoundedScanEventBuffer> buffer,
                  std::shared_ptr<ScanTerminalResultStore> terminalResultStore);

  // Ends having stored the terminal result; sends `finished` last unless the consumer went away.
  void run(std::stop_token stop);

 private:
  static constexpr std::int64_t progressFileStep = 999;

  // What the loop does after a step: go on, close the scan with `outcomeFailure_`, or stop because
  // the producer already ended (cancelled, or the consumer went away).
  enum class Flow { proceed, close, ended };

  void produce(const std::stop_token& stop);
  // Each of these ends the producer itself when it gives nothing (or false).
  std::optional<ScanRootProbe> probeRoot(const std::stop_token& stop);
  bool validateRoot(const ScanRootProbe& probe);
  std::optional<std::vector<std::string>> resolvePriorityPaths(const std::stop_token& stop);

  void traverse(FilesystemEnumerating& enumerator, const std::stop_token& stop);
  Flow handleStep(FilesystemEnumerating& enumerator, OrderedFilesystemEnumerationStep& step,
                  const std::stop_token& stop);
  Flow handleEntry(FilesystemEnumerating& enumerator, FilesystemEnumerationEntry& entry, const std::stop_token& stop);
  // Steps read in place from the walk: an entry's record, a completion, written straight into
  // their pending batches.
  Flow handleWalkedEntry(const WalkedStep& entry, const std::stop_token& stop);
  Flow handleWalkedCompletion(const WalkedStep& completion);
  // What follows a record or an excluded entry: pending unreadable updates, a full batch, and a
  // progress snapshot when one is due. Inline: asked after every entry, mostly with none of them.
  Flow sendAfterEntry(bool progressDue) {
    return progressDue || events_.hasEventsDue() ? sendDueAfterEntry(progressDue) : Flow::proceed;
  }
  Flow sendDueAfterEntry(bool progressDue);
  // Counts an entry and, every few entries, looks for a stop (true: stopped) and hands freed memory
  // back when due.
  bool countEntry(const std::stop_token& stop);
  Flow handleRecord(FilesystemEnumerating& enumerator, FilesystemEnumerationEntry& entry,
                    const struct stat& statBuffer, const std::stop_token& stop);
  Flow handleIssue(const DirectoryReadIssue& issue, const std::stop_token& stop);
  Flow closeWith(std::optional<std::string> failureReason);
  void closeScan(const std::stop_token& stop);

  // A path of the walk in the scan's form: the selected root as given, then the rest.
  std::string selectedPath(std::string&& path) const;
  // Whether a path of the walk is in the scan's form already.
  bool isSelectedForm(std::string_view path) const;
  // `path` becomes folder + name in the scan's form, in the room it had.
  void assignSelectedPath(std::string& path, std::string_view folder, std::string_view name) const;
  // The observation of a failed call on `path` (in the scan's form), kept in that same form.
  void recordUnreadable(std::string path, int errorNumber);
  void recordUnreadable(ScanUnreadableObservation observation);
  // A snapshot is due when at least one new file was seen and either a thousand of them or half a
  // second has passed since the last one; it is then taken at lastProgressAt_. The clock is read
  // only when one of those may hold: the test for that is made for every record, inline.
  bool isProgressDue() {
    const std::int64_t newFiles = records_->counts().filesSeen - lastProgressFilesSeen_;
    if (newFiles <= 0 ||
        (newFiles <= progressFileStep && !progressIntervalMayHavePassed_.load(std::memory_order_relaxed))) {
      return false;
    }
    return isProgressDueByClock(newFiles);
  }
  bool isProgressDueByClock(std::int64_t newFiles);
  // Hands the memory the scan's threads freed back to the system once enough entries went by.
  void returnFreedMemoryWhenDue();
  ScanProgress progressSnapshot(Clock::TimePoint now) const;

  void endWithFailure(std::string reason);

  const Scanner configuration_;
  Clock& clock_;
  ScanEventBatcher events_;

  // A failure message for the closing sequence; none for a normal finish.
  std::optional<std::string> outcomeFailure_;

  // Set once the root has been validated.
  std::shared_ptr<const ScannerEntryRules> entryRules_;
  std::optional<FilesystemPathNamespace> pathNamespace_;
  // The selected root without trailing slashes, and whether it resolves to that same path.
  std::string_view selectedRoot_;
  bool rootResolvesToItself_ = false;
  std::optional<ScanRecordMaker> records_;

  // The scan state.
  Clock::TimePoint scanStart_{};
  ScanUnreadableAccumulator unreadable_;
  // The path of the last entry made into a record or excluded: the batcher's last record's when
  // currentPathIsLastRecord_, else this one (the root's before any).
  std::string currentPath_;
  bool currentPathIsLastRecord_ = false;
  // The walked folder of the last record, when it was one: the next record of that folder is
  // marked as lying in it.
  WalkedStep::FolderIdentity lastRecordFolder_;
  std::int64_t lastProgressFilesSeen_ = 0;
  Clock::TimePoint lastProgressAt_{};
  std::int64_t entryCount_ = 0;
  std::int64_t entriesAtFreedMemoryReturn_ = 0;
  // Raised by the timer once half a second may have passed since the last snapshot: reading the
  // clock for every record would cost more than making the record. The timer is last, so that it
  // is gone before the flag it raises.
  std::atomic<bool> progressIntervalMayHavePassed_ = false;
  OneShotTimer progressTimer_;
};

}  // namespace quorrel
