#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/scanner/BoundedScanEventBuffer.h"
#include "core/scanner/ScanEvent.h"
#include "core/scanner/ScanTerminalResult.h"
#include "core/scanner/ScanTerminalResultStore.h"

namespace quorrel {

// The events of one scan on their way to its consumer. Records and directory completions wait in
// batches of at most `batchSize`; a flush sends the records before the completions of the same
// flush, so every record below a directory is out before that directory's completion. Unreadable
// updates wait for the next flush point, one event each. Every send waits while the buffer is full
// and answers false once the consumer has gone away; the result store then holds cancelled.
class ScanEventBatcher {
 public:
  static constexpr std::size_t batchSize = 1000;

  ScanEventBatcher(std::shared_ptr<BoundedScanEventBuffer> buffer,
                   std::shared_ptr<ScanTerminalResultStore> terminalResultStore);

  void addRecord(ScanRecord&& record) { newRecord() = std::move(record); }
  // A record added at the end of the pending batch, to be written in place: one of a spent batch
  // when there is one, whose fields (its path's room too) are all to be written over.
  ScanRecord& newRecord() {
    if (pendingRecordCount_ == pendingRecords_.size()) {
      pendingRecords_.emplace_back();
    }
    return pendingRecords_[pendingRecordCount_++];
  }
  void addCompletion(ScanDirectoryCompletion completion) {
    newCompletion(completion.filesystemIdentity, completion.representedNodeCount).path = std::move(completion.path);
  }
  // A completion added at the end of the pending batch, like newRecord(): the caller writes its
  // path over the one it has.
  ScanDirectoryCompletion& newCompletion(HardlinkID identity, std::int64_t representedNodeCount) {
    if (pendingCompletionCount_ == pendingCompletions_.size()) {
      pendingCompletions_.emplace_back(std::string(), identity, representedNodeCount);
    } else {
      pendingCompletions_[pendingCompletionCount_].reuseFor(identity, representedNodeCount);
    }
    return pendingCompletions_[pendingCompletionCount_++];
  }
  void addUnreadable(ScanUnreadableUpdate update) { pendingUnreadable_.push_back(std::move(update)); }
  bool hasFullRecordBatch() const { return pendingRecordCount_ >= batchSize; }
  // The path of the record added last; empty before the first.
  const std::string& lastRecordPath() const {
    return pendingRecordCount_ > 0 ? pendingRecords_[pendingRecordCount_ - 1].path : lastSentRecordPath_;
  }
  bool hasFullCompletionBatch() const { return pendingCompletionCount_ >= batchSize; }
  // Whether an unreadable update is pending or the record batch is full.
  bool hasEventsDue() const { return !pendingUnreadable_.empty() || hasFullRecordBatch(); }
  // Whether the consumer has as many events waiting as the buffer holds.
  bool consumerHasBacklog() const { return buffer_->isFull(); }

  [[nodiscard]] bool send(ScanEvent event);
  // Every pending unreadable update, in the order they came. Asked after every record, and rarely
  // with any pending: the check stays inline.
  [[nodiscard]] bool flushUnreadable() { return pendingUnreadable_.empty() || sendUnreadable(); }
  // The pending records, then the pending completions.
  [[nodiscard]] bool flushBatches();

  // Stores the result and sends `finished` with it (refused only when the consumer went away).
  void endWith(const ScanTerminalResult& result);
  void endCancelled();
  // Ends as cancelled once the pending records and completions got out; pending unreadable
  // updates are dropped.
  void endCancelledAfterFlush();

 private:
  [[nodiscard]] bool sendUnreadable();
  [[nodiscard]] bool sendRecords();
  [[nodiscard]] bool sendCompletions();

  const std::shared_ptr<BoundedScanEventBuffer> buffer_;
  const std::shared_ptr<ScanTerminalResultStore> terminalResultStore_;
  // The first pendingRecordCount_ are pending; those after them are spent ones to write over.
  std::vector<ScanRecord> pendingRecords_;
  std::size_t pendingRecordCount_ = 0;
  std::string lastSentRecordPath_;
  std::vector<ScanDirectoryCompletion> pendingCompletions_;  // as pendingRecords_
  std::size_t pendingCompletionCount_ = 0;
  std::vector<ScanUnreadableUpdate> pendingUnreadable_;
};

}  // namespace quorrel
