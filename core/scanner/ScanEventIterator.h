#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

#include "core/scanner/BoundedScanEventBuffer.h"
#include "core/scanner/RecoveryScanThrottle.h"
#include "core/scanner/ScanEvent.h"
#include "core/scanner/ScanEventIteratorLifetime.h"
#include "platform/dispatch/Executor.h"

namespace quorrel {

// Reads a scan's events for its one consumer. Only the first iterator of a stream reads; any
// later one ends at once. Move-only: one consumer, one iterator.
class ScanEventIterator {
 public:
  ScanEventIterator(std::shared_ptr<BoundedScanEventBuffer> buffer,
                    std::shared_ptr<ScanEventIteratorLifetime> iteratorLifetime,
                    std::shared_ptr<RecoveryScanThrottle> recoveryThrottle);
  ScanEventIterator(ScanEventIterator&&) = default;
  ScanEventIterator& operator=(ScanEventIterator&&) = default;

  // The next event, or nothing at the end. Blocks until an event comes; when `stop` is requested
  // meanwhile (or already was), the whole stream is cancelled and nothing is returned. With a
  // throttle, batches of records and completions are handed out only after its pause.
  std::optional<ScanEvent> next(std::stop_token stop = {});

  // Like next(), without blocking a thread while it waits for the scan: the event, or nothing at
  // the end, goes to `handler` on `executor`, which must outlive the wait. The consumer ends the
  // stream by cancelling it (ScanEventStreamLifetime::cancel); a throttle's pause, when one is
  // due, is taken on a waiting thread of its own. One read at a time.
  using EventHandler = std::move_only_function<void(std::optional<ScanEvent>)>;
  void nextAsync(Executor& executor, EventHandler handler);

  // Hands back an event the consumer is done with. A batch of records or of completions goes back
  // to the scan to be filled again (see BoundedScanEventBuffer::returnSpentRecords); anything else
  // is dropped.
  // Optional: an event simply let go is freed as usual.
  void recycle(ScanEvent event);

  // Present only on the first iterator.
  const std::shared_ptr<ScanEventIteratorLifetime>& iteratorLifetime() const { return iteratorLifetime_; }

 private:
  void pace(const ScanEvent& event, const std::stop_token& stop) const;

  std::shared_ptr<BoundedScanEventBuffer> buffer_;
  std::shared_ptr<ScanEventIteratorLifetime> iteratorLifetime_;
  std::shared_ptr<RecoveryScanThrottle> recoveryThrottle_;
};

}  // namespace quorrel
