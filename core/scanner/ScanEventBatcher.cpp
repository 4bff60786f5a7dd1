#include "core/scanner/ScanEventBatcher.h"

#include <utility>

namespace quorrel {
namespace {

const ScanTerminalResult kCancelled{ScanCompletion::cancelled(), ScanFailureCategory::cancelled};

}  // namespace

ScanEventBatcher::ScanEventBatcher(std::shared_ptr<BoundedScanEventBuffer> buffer,
                                   std::shared_ptr<ScanTerminalResultStore> terminalResultStore)
    : buffer_(std::move(buffer)), terminalResultStore_(std::move(terminalResultStore)) {
  pendingRecords_.reserve(batchSize);
  pendingCompletions_.reserve(batchSize);
}

bool ScanEventBatcher::send(ScanEvent event) {
  if (buffer_->send(std::move(event))) {
    return true;
  }
  terminalResultStore_->store(kCancelled);  // changes nothing when a result is stored already
  return false;
}

bool ScanEventBatcher::sendUnreadable() {
  std::vector<ScanUnreadableUpdate> updates;
  updates.reserve(pendingUnreadable_.capacity());
  std::swap(updates, pendingUnreadable_);
  for (ScanUnreadableUpdate& update : updates) {
    if (!send(std::move(update))) {
      return false;
    }
  }
  return true;
}

bool ScanEventBatcher::flushBatches() { return sendRecords() && sendCompletions(); }

bool ScanEventBatcher::sendRecords() {
  if (pendingRecordCount_ == 0) {
    return true;
  }
  lastSentRecordPath_ = pendingRecords_[pendingRecordCount_ - 1].path;
  pendingRecords_.resize(pendingRecordCount_);  // drops spent records not written over
  std::vector<ScanRecord> batch = buffer_->takeSpentRecords(batchSize);
  std::swap(batch, pendingRecords_);
  pendingRecordCount_ = 0;
  return send(std::move(batch));
}

bool ScanEventBatcher::sendCompletions() {
  if (pendingCompletionCount_ == 0) {
    return true;
  }
  pendingCompletions_.erase(pendingCompletions_.begin() + static_cast<std::ptrdiff_t>(pendingCompletionCount_),
                            pendingCompletions_.end());
  std::vector<ScanDirectoryCompletion> batch = buffer_->takeSpentCompletions(batchSize);
  std::swap(batch, pendingCompletions_);
  pendingCompletionCount_ = 0;
  return send(std::move(batch));
}

void ScanEventBatcher::endWith(const ScanTerminalResult& result) {
  terminalResultStore_->store(result);
  (void)send(result.completion);
}

void ScanEventBatcher::endCancelled() { endWith(kCancelled); }

void ScanEventBatcher::endCancelledAfterFlush() {
  if (flushBatches()) {
    endCancelled();
  }
}

}  // namespace quorrel
