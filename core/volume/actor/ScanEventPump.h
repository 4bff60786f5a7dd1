#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

#include "core/scanner/ScanEvent.h"
#include "core/scanner/ScanEventIterator.h"
#include "core/scanner/ScanEventStream.h"
#include "platform/dispatch/Executor.h"

namespace quorrel {

// Feeds one scan's events to their consumer on its queue, one at a time, through posted receives:
// each event is handled before the next is asked for, so the stream's back-pressure still reaches
// the scanner, and no thread waits on the scan meanwhile. Reading ends when the stream ends, the
// handler declines an event or `stop` is requested; the stream is then cancelled and, once its
// producer returned (so letting it go waits for nothing), the end handler runs on the queue.
class ScanEventPump : public std::enable_shared_from_this<ScanEventPump> {
 public:
  // On the queue; false stops reading.
  using EventHandler = std::move_only_function<bool(ScanEvent&)>;
  // Off the queue, after each handled event and before the next is read: lets a test hold a scan
  // while the actor goes on serving.
  using EventObserver = std::function<void(const ScanEvent&)>;
  // On the queue, once.
  using EndHandler = std::move_only_function<void()>;

  static void start(ScanEventStream stream, std::shared_ptr<Executor> queue, std::stop_token stop,
                    EventHandler onEvent, EventObserver observer, EndHandler onEnd);

 private:
  ScanEventPump(ScanEventStream stream, std::shared_ptr<Executor> queue, EventHandler onEvent,
                EventObserver observer, EndHandler onEnd);

  struct CancelStream {
    std::shared_ptr<ScanEventStreamLifetime> lifetime;
    void operator()() const { lifetime->cancel(); }
  };

  void readNext();
  void handle(std::optional<ScanEvent> event);
  void goOn(ScanEvent event);
  void stopReading();
  void finish();

  ScanEventStream stream_;
  std::optional<ScanEventIterator> iterator_;
  const std::shared_ptr<Executor> queue_;
  EventHandler onEvent_;
  const EventObserver observer_;
  EndHandler onEnd_;
  std::optional<std::stop_callback<CancelStream>> onStop_;
};

}  // namespace quorrel
