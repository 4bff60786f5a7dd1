#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/scanner/FilesystemPathNamespace.h"
#include "core/volume/delta/BoundedFSDeltaAccumulator.h"
#include "core/volume/watch/FSEventDeliveryBuffer.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/DelayedTask.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/fsevents/FileEventStream.h"

namespace quorrel {

// Turns the file-event stream of one scan root into coalesced batches for the volume: events are
// gathered per path (newest wins) for the coalescing latency after the first event of a quiet
// period, then handed to a delivery buffer that the one consumer reads at its own pace. All its
// own work runs on a private serial queue; the stream's thread only posts there.
//
// Linux keeps no history of file events: a stream always starts from now, whatever event id it
// is asked to start after; the volume reconciles what it may have missed with a rescan.
class FSEventSource : public std::enable_shared_from_this<FSEventSource> {
 public:
  struct Options {
    std::string rootPath;                       // as the user selected it
    std::optional<std::uint64_t> sinceEventId;  // kept for the record; see above
    Clock::Duration streamLatency = std::chrono::seconds(1);
    Clock::Duration coalescingLatency = std::chrono::seconds(1);
    Clock* clock = &Clock::system();
    FileEventStreamFactory streamFactory;  // empty: the inotify stream
    // The stream watches the root alone at start; a scan then hands it each folder it lists.
    bool watchesFoldersAsListed = false;
  };

  static std::shared_ptr<FSEventSource> make(Options options);
  // Stops the stream and ends the consumer's stream without an event.
  ~FSEventSource();
  FSEventSource(const FSEventSource&) = delete;
  FSEventSource& operator=(const FSEventSource&) = delete;

  // Starts the stream once, on the source's queue (registering watches may take a while);
  // `finished` runs there afterwards, whether it started or failed. A failure reaches the
  // consumer as streamFailedToStart.
  void start(std::move_only_function<void()> finished);
  // Discards undelivered events and ends the consumer's stream with streamStopped; `done` runs
  // on the source's queue afterwards. Safe more than once.
  void stop(std::move_only_function<void()> done = {});

  // With watchesFoldersAsListed: watches `path` (below the root, in the selected form) before a
  // scan lists it, through `descriptor` when it is open (else -1). From any thread, at once;
  // nothing before the stream started or after stop().
  void watchFolder(std::string_view path, int descriptor);
  bool watchesFoldersAsListed() const noexcept { return options_.watchesFoldersAsListed; }
  // Provokes the event a liveness probe awaits (FileEventStream::provokeLivenessEvent), which
  // reaches the consumer as a batch flagged livenessEvent. Blocks: from any thread but the
  // source's queue, under a deadline. False before the stream started, after it stopped, or when
  // it could provoke none.
  bool provokeLivenessEvent();

  // What the consumer reads; it may outlive the source.
  const std::shared_ptr<FSEventDeliveryBuffer>& delivery() const noexcept { return delivery_; }
  const FilesystemPathNamespace& pathNamespace() const noexcept { return pathNamespace_; }

 private:
  explicit FSEventSource(Options options);

  void startOnQueue();
  std::shared_ptr<FileEventStream> runningStream();
  void handleEvents(const std::vector<FileEvent>& events);
  void handleStreamFailure(const FileEventStreamError& error);
  void record(FSDelta delta);
  void enqueueFlags(const FSEventFlags& flags);
  void flush();
  // Events not yet flushed are discarded, and so are flushed ones the consumer has not taken
  // unless `keepsDelivered`; the consumer's stream then ends with `terminal`.
  void stopOnQueue(FSEventStreamEvent terminal, bool keepsDelivered = false);

  const Options options_;
  const FilesystemPathNamespace pathNamespace_;
  const std::shared_ptr<SerialQueue> queue_;
  const std::shared_ptr<FSEventDeliveryBuffer> delivery_;

  // Touched only on queue_.
  std::shared_ptr<FileEventStream> stream_;
  // The started stream until it stops, for the calls made on other threads.
  std::mutex runningStreamMutex_;
  std::shared_ptr<FileEventStream> runningStream_;
  bool hasStarted_ = false;
  bool isRunning_ = false;
  BoundedFSDeltaAccumulator pendingDeltas_;
  FSEventFlags pendingFlags_;
  std::int64_t yieldedDeltaCount_ = 0;
  std::int64_t pendingOverflowCount_ = 0;
  bool coalescingScheduled_ = false;
  DelayedTask coalescingTimer_;
};

}  // namespace quorrel
