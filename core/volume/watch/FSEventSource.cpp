/*
 * Turns a raw file event stream into coalesced batches for one consumer. Stream callbacks post to
 * a serial queue, where events become deltas and flags; the first of them schedules one flush,
 * which moves what was gathered into the delivery buffer. Working state is confined to that queue,
 * while runningStream_ is a copy of the stream behind its own mutex for calls that do not go
 * through the queue. Starting works once, and stopping or a failure ends the buffer with a
 * terminal event.
 */
#include "core/volume/watch/FSEventSource.h"

#include <atomic>

#include "core/volume/watch/FSEventFlag.h"
#include "platform/fsevents/FileEventFlags.h"

namespace quorrel {
namespace {

std::string freshQueueLabel() {
  static std::atomic<std::uint64_t> sourceCount{0};
  return "QuorrelCore.FSEventSource." + std::to_string(sourceCount.fetch_add(1) + 1);
}

}  // namespace

std::shared_ptr<FSEventSource> FSEventSource::make(Options options) {
  return std::shared_ptr<FSEventSource>(new FSEventSource(std::move(options)));
}

// Members are initialised in declaration order, so options_ has to be declared before
// pathNamespace_, which reads the root path from it.
FSEventSource::FSEventSource(Options options)
    : options_(std::move(options)),
      pathNamespace_(FilesystemPathNamespace::forRoot(options_.rootPath)),
      queue_(std::make_shared<SerialQueue>(freshQueueLabel())),
      delivery_(std::make_shared<FSEventDeliveryBuffer>()) {}

FSEventSource::~FSEventSource() {
  // Nothing else can reach the queue-confined state any more: every posted task holds the
  // source weakly.
  coalescingTimer_.tryCancel();
  if (stream_) {
    stream_->stop();
  }
  delivery_->close(std::nullopt);
}

void FSEventSource::start(std::move_only_function<void()> finished) {
  queue_->post([weakSource = weak_from_this(), finished = std::move(finished)]() mutable {
    if (auto source = weakSource.lock()) {
      source->startOnQueue();
    }
    // Runs even when the source is already gone, so a caller waiting on it is not left hanging.
    finished();
  });
}

void FSEventSource::startOnQueue() {
  if (hasStarted_) {
    return;
  }
  hasStarted_ = true;
  FileEventStreamOptions streamOptions{pathNamespace_.resolvedRootPath, options_.streamLatency, options_.clock,
                                       options_.watchesFoldersAsListed};
  stream_ = options_.streamFactory ? options_.streamFactory(streamOptions) : makeInotifyFileEventStream(streamOptions);
  auto onBatch = [weakSource = weak_from_this(), queue = queue_](std::vector<FileEvent> events) {
    queue->post([weakSource, events = std::move(events)] {
      if (auto source = weakSource.lock()) {
        source->handleEvents(events);
      }
    });
  };
  auto onFailure = [weakSource = weak_from_this(), queue = queue_](FileEventStreamError error) {
    queue->post([weakSource, error = std::move(error)] {
      if (auto source = weakSource.lock()) {
        source->handleStreamFailure(error);
      }
    });
  };
  // On failure isRunning_ and runningStream_ stay unset, and the consumer learns the reason as its
  // terminal event.
  if (auto started = stream_->start(std::move(onBatch), std::move(onFailure)); !started) {
    stream_.reset();
    delivery_->close(FSEventStreamEvent{FSEventStreamEvent::StreamFailedToStart{started.error().message}});
    return;
  }
  // Batches that arrive during start() are posted behind this task, so handleEvents() sees the
  // flag already set.
  isRunning_ = true;
  std::lock_guard lock(runningStreamMutex_);
  runningStream_ = stream_;
}

std::shared_ptr<FileEventStream> FSEventSource::runningStream() {
  std::lock_guard lock(runningStreamMutex_);
  // Returning a shared pointer keeps the stream alive for a caller even if stopOnQueue() drops it
  // meanwhile.
  return runningStream_;
}

bool FSEventSource::provokeLivenessEvent() {
  const std::shared_ptr<FileEventStream> stream = runningStream();
  return stream && stream->provokeLivenessEvent();
}

void FSEventSource::watchFolder(std::string_view path, int descriptor) {
  const std::shared_ptr<FileEventStream> stream = options_.watchesFoldersAsListed ? runningStream() : nullptr;
  if (!stream) {
    return;
  }
  // The stream watches the resolved root.
  const std::string_view selected = pathNamespace_.selectedRootPath;
  // With selected root `/link` resolved to `/vol/data`, `/link/a` becomes `/vol/data/a`, while
  // `/linked` fails the separator test and is passed on unchanged.
  if (selected != pathNamespace_.resolvedRootPath && path.starts_with(selected) && path.size() > selected.size() &&
      (path[selected.size()] == '/' || selected.ends_with('/'))) {
    const std::string_view root = pathNamespace_.resolvedRootPath;
    const std::string_view below = path.substr(selected.size());
    // A separator is missing when the selected root ended in one: `/link/` leaves `a`, which needs
    // a slash after `/vol/data`.
    const bool joins = !root.ends_with('/') && !below.starts_with('/');
    std::string resolved;
    resolved.reserve(root.size() + (joins ? 1 : 0) + below.size());
    resolved += root;
    if (joins) {
      resolved += '/';
    }
    resolved += below;
    stream->watchFolder(resolved, descriptor);
  } else {
    stream->watchFolder(path, descriptor);
  }
}

void FSEventSource::handleEvents(const std::vector<FileEvent>& events) {
  if (!isRunning_) {
    return;
  }
  FSEventFlags flags;
  for (const FileEvent& event : events) {
    // A probe's event goes on as a flag of the batch: as a change of the root it could take the
    // place of a real one, or lose its own, where the deltas of one path are gathered.
    if (!isOnlyLivenessEvent(event.flags)) {
      // The liveness bit is cleared so that a probe merged with a real change leaves no trace in
      // the delta; it still reaches `flags` below.
      const std::uint32_t change = event.flags & ~FileEventFlags::liveness;
      record(FSDelta{pathNamespace_.selectedPath(event.path), fsDeltaKindFromEventFlags(change), change});
    }
    const FSEventFlags eventFlags = fsEventFlagsFromEventFlags(event.flags);
    flags.insert(eventFlags.begin(), eventFlags.end());
  }
  // Called even with no flags, because this also schedules the flush for the recorded deltas.
  enqueueFlags(flags);
}

void FSEventSource::handleStreamFailure(const FileEventStreamError& error) {
  if (!isRunning_) {
    return;
  }
  // What was gathered goes out first (its loss flags ask for recovery), then the failure.
  flush();
  // The `true` keeps what flush() just delivered; a plain stop() drops what the consumer has not
  // taken.
  stopOnQueue(FSEventStreamEvent{FSEventStreamEvent::StreamFailed{error.message}}, true);
}

void FSEventSource::record(FSDelta delta) {
  const bool wasOverflowed = pendingDeltas_.overflowed();
  pendingDeltas_.add(std::move(delta));
  if (!wasOverflowed && pendingDeltas_.overflowed()) {
    pendingOverflowCount_ += 1;
    pendingFlags_.insert(FSEventFlag::sourceBufferOverflow);
  }
}

void FSEventSource::enqueueFlags(const FSEventFlags& flags) {
  pendingFlags_.insert(flags.begin(), flags.end());
  if ((pendingDeltas_.size() == 0 && pendingFlags_.empty()) || coalescingScheduled_) {
    return;
  }
  coalescingScheduled_ = true;
  // Even without latency the flush is posted, so batches already queued ahead of it go out
  // together.
  if (options_.coalescingLatency <= Clock::Duration::zero()) {
    queue_->post([weakSource = weak_from_this()] {
      if (auto source = weakSource.lock()) {
        source->flush();
      }
    });
    return;
  }
  coalescingTimer_ =
      options_.clock->scheduleAfter(options_.coalescingLatency, [weakSource = weak_from_this(), queue = queue_] {
        queue->post([weakSource] {
          if (auto source = weakSource.lock()) {
            source->flush();
          }
        });
      });
}

void FSEventSource::flush() {
  // Cleared before the early return; left set, it would keep enqueueFlags() from scheduling again.
  coalescingScheduled_ = false;
  if (pendingDeltas_.size() == 0 && pendingFlags_.empty()) {
    return;
  }
  BoundedFSDeltaAccumulator::Drained drained = pendingDeltas_.drain();
  const FSEventFlags flags = std::exchange(pendingFlags_, {});
  yieldedDeltaCount_ += static_cast<std::int64_t>(drained.deltas.size());
  delivery_->deliver(std::move(drained.deltas), flags);
}

void FSEventSource::stop(std::move_only_function<void()> done) {
  // This task holds the source strongly, so the terminal event and `done` are not lost if the last
  // owner lets go.
  queue_->post([self = shared_from_this(), done = std::move(done)]() mutable {
    self->stopOnQueue(FSEventStreamEvent{FSEventStreamEvent::StreamStopped{}});
    if (done) {
      done();
    }
  });
}

void FSEventSource::stopOnQueue(FSEventStreamEvent terminal, bool keepsDelivered) {
  {
    std::lock_guard lock(runningStreamMutex_);
    runningStream_.reset();
  }
  if (stream_) {
    stream_->stop();
    stream_.reset();
  }
  // A flush already posted cannot be cancelled, but finds nothing to deliver once the pending
  // state is cleared.
  coalescingTimer_.tryCancel();
  pendingDeltas_.removeAll();
  pendingFlags_.clear();
  coalescingScheduled_ = false;
  isRunning_ = false;
  // The first close wins: a stop() after a stream failure leaves the failure as the terminal
  // event.
  delivery_->close(std::move(terminal), keepsDelivered);
}

}  // namespace quorrel
