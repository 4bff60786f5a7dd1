#include "core/scanner/ScanEventIterator.h"

#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "core/scanner/ScanEventStreamLifetime.h"
#include "platform/dispatch/BlockingWorkExecutor.h"

namespace quorrel {
namespace {

// Record batches and completions carry the scan's bulk; progress, unreadable items and the end
// are never held back.
bool isPaced(const ScanEvent& event) {
  return std::holds_alternative<std::vector<ScanRecord>>(event) ||
         std::holds_alternative<std::vector<ScanDirectoryCompletion>>(event);
}

// The consumer's work on a paced stream's event is the paced scan's own.
void handOverPacedEvent(const RecoveryScanThrottle* throttle, ScanEventIterator::EventHandler& handler,
              std::optional<ScanEvent> event) {
  const ThreadCPUTally::Scope counted(throttle ? throttle->pacedWork.get() : nullptr);
  handler(std::move(event));
}

}  // namespace

ScanEventIterator::ScanEventIterator(std::shared_ptr<BoundedScanEventBuffer> buffer,
                                     std::shared_ptr<ScanEventIteratorLifetime> iteratorLifetime,
                                     std::shared_ptr<RecoveryScanThrottle> recoveryThrottle)
    : buffer_(std::move(buffer)),
      iteratorLifetime_(std::move(iteratorLifetime)),
      recoveryThrottle_(std::move(recoveryThrottle)) {}

std::optional<ScanEvent> ScanEventIterator::next(std::stop_token stop) {
  if (!iteratorLifetime_) {
    return std::nullopt;
  }
  ScanEventStreamLifetime& lifetime = iteratorLifetime_->lifetime();
  const std::stop_callback onStop(stop, [&lifetime] { lifetime.cancel(); });
  if (stop.stop_requested()) {
    return std::nullopt;
  }
  std::optional<ScanEvent> event = buffer_->next();
  if (!event) {
    return std::nullopt;
  }
  pace(*event, stop);
  if (stop.stop_requested()) {
    return std::nullopt;  // the event is dropped with the cancelled stream
  }
  return event;
}

void ScanEventIterator::nextAsync(Executor& executor, EventHandler handler) {
  if (!iteratorLifetime_) {
    executor.post([handler = std::move(handler)]() mutable { handler(std::nullopt); });
    return;
  }
  buffer_->nextAsync(executor, [throttle = recoveryThrottle_, lifetime = iteratorLifetime_, &executor,
                                handler = std::move(handler)](std::optional<ScanEvent> event) mutable {
    const Clock::Duration delay = event && throttle && isPaced(*event) ? throttle->nextDelay() : Clock::Duration{};
    if (delay <= Clock::Duration::zero()) {
      handOverPacedEvent(throttle.get(), handler, lifetime->lifetime().isCancelled() ? std::nullopt : std::move(event));
      return;
    }
    // Only a pause blocks a thread, and only while the machine is busy enough to call for one.
    BlockingWorkExecutor::shared().postWaitingWork([throttle, lifetime, delay, &executor, event = std::move(event),
                                                    handler = std::move(handler)]() mutable {
      std::stop_source pauseStop;
      {
        const std::stop_callback onCancel(lifetime->lifetime().stopToken(), [&pauseStop] { pauseStop.request_stop(); });
        try {
          throttle->sleeper(delay, pauseStop.get_token());
        } catch (...) {  // a failed pause is no reason to stop reading
        }
      }
      executor.post([throttle, lifetime, event = std::move(event), handler = std::move(handler)]() mutable {
        handOverPacedEvent(throttle.get(), handler, lifetime->lifetime().isCancelled() ? std::nullopt : std::move(event));
      });
    });
  });
}

void ScanEventIterator::recycle(ScanEvent event) {
  if (!buffer_) {
    return;
  }
  if (auto* records = std::get_if<std::vector<ScanRecord>>(&event)) {
    buffer_->returnSpentRecords(std::move(*records));
  } else if (auto* completions = std::get_if<std::vector<ScanDirectoryCompletion>>(&event)) {
    buffer_->returnSpentCompletions(std::move(*completions));
  }
}

void ScanEventIterator::pace(const ScanEvent& event, const std::stop_token& stop) const {
  if (!recoveryThrottle_ || !isPaced(event) || stop.stop_requested()) {
    return;
  }
  const Clock::Duration delay = recoveryThrottle_->nextDelay();
  if (stop.stop_requested()) {
    return;
  }
  if (delay <= Clock::Duration::zero()) {
    std::this_thread::yield();
    return;
  }
  try {
    recoveryThrottle_->sleeper(delay, stop);
  } catch (...) {  // a failed pause is no reason to stop reading
  }
}

}  // namespace quorrel
