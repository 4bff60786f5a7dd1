/*
 * Moves pending records, completions and unreadable updates into the bounded buffer, taking a
 * spent batch in place of each one sent. All events pass through send(), which stores a cancelled
 * result when the buffer refuses one, and flushes stop at that first refusal. Ending a scan stores
 * its result before sending it.
 */
#include "core/scanner/ScanEventBatcher.h"

#include <utility>

namespace quorrel {
namespace {

const ScanTerminalResult kCancelled{ScanCompletion::cancelled(), ScanFailureCategory::cancelled};

// The first `count` items of `pending`, to send; `pending` goes on with the spent batch `spent`.
template <class Item>
std::vector<Item> takeFilled(std::vector<Item>& pending, std::size_t& count, std::vector<Item> spent) {
  // With 1000 slots and a count of 300, the last 700 are leftovers from an earlier batch and must
  // not go out.
  pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(count), pending.end());  // spent ones not written over
  count = 0;
  return std::exchange(pending, std::move(spent));
}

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
  // Pending is emptied before the first send, so a refusal drops the remaining updates.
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
  // Copied before the batch moves away, so lastRecordPath() still answers with nothing pending.
  lastSentRecordPath_ = pendingRecords_[pendingRecordCount_ - 1].path;
  return send(takeFilled(pendingRecords_, pendingRecordCount_, buffer_->takeSpentRecords(batchSize)));
}

bool ScanEventBatcher::sendCompletions() {
  if (pendingCompletionCount_ == 0) {
    return true;
  }
  return send(takeFilled(pendingCompletions_, pendingCompletionCount_, buffer_->takeSpentCompletions(batchSize)));
}

void ScanEventBatcher::endWith(const ScanTerminalResult& result) {
  // Stored first, so the cancelled result of a refused send cannot take its place.
  terminalResultStore_->store(result);
  (void)send(result.completion);
}

void ScanEventBatcher::endCancelled() { endWith(kCancelled); }

void ScanEventBatcher::endCancelledAfterFlush() {
  // A refused flush has already stored cancelled through send().
  if (flushBatches()) {
    endCancelled();
  }
}

}  // namespace quorrel
