#include "core/scanner/ScanEventBatcher.h"

#include <type_traits>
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

bool ScanEventBatcher::flushBatches() { return sendBatch(pendingRecords_) && sendBatch(pendingCompletions_); }

template <class Item>
bool ScanEventBatcher::sendBatch(std::vector<Item>& pending) {
  if (pending.empty()) {
    return true;
  }
  std::vector<Item> batch;
  if constexpr (std::is_same_v<Item, ScanRecord>) {
    batch = buffer_->takeEmptyRecords(batchSize);
  } else {
    batch.reserve(batchSize);
  }
  std::swap(batch, pending);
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
