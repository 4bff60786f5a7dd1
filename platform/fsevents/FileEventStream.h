#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dispatch/Clock.h"
#include "platform/fsevents/FileEvent.h"

namespace quorrel {

// Why a file-event stream could not start or could not go on: a stable code and a sentence.
struct FileEventStreamError {
  enum class Code { watchLimitReached, rootUnreadable, unavailable };

  Code code = Code::unavailable;
  std::string message;

  std::string_view codeText() const noexcept;
  friend bool operator==(const FileEventStreamError&, const FileEventStreamError&) = default;
};

// What a stream watches and how it batches.
struct FileEventStreamOptions {
  std::string rootPath;  // the path the kernel is asked to watch (already resolved)
  // Events after the first of a quiet period are gathered this long and handed on together.
  std::chrono::nanoseconds latency = std::chrono::seconds(1);
  Clock* clock = &Clock::system();  // times the latency; outlives the stream
  // When set, start() watches the root alone and the owner hands every folder below it to
  // watchFolder() before listing it (a scan does, as it walks); else start() watches the tree.
  bool watchesFoldersAsListed = false;
};

// A source of file events for one root, recursively. The handler runs on a thread the stream
// shares with others (the descriptor reactor's), one batch at a time in event order; it must not
// block (it typically posts). A failure after start (the stream can no longer watch everything)
// is reported once through the failure handler, after a batch carrying the dropped-events flags
// (none when a folder handed to watchFolder() found no room: its scan still lists it); no batch
// follows it.
class FileEventStream {
 public:
  using BatchHandler = std::function<void(std::vector<FileEvent>)>;
  using FailureHandler = std::function<void(FileEventStreamError)>;

  virtual ~FileEventStream() = default;

  // Blocks until every folder under the root is watched (so a scan started afterwards misses no
  // change; only the root with watchesFoldersAsListed), then delivers until stop(). Call once.
  virtual std::expected<void, FileEventStreamError> start(BatchHandler onBatch, FailureHandler onFailure) = 0;
  // Watches one folder below the root from now on, its contents not included; from any thread,
  // after start() succeeded, until stop(). `descriptor` is the folder's, open for the call, or -1
  // to find it by its path. A folder that cannot be watched is skipped, except for lack of room,
  // which ends the stream as a failure. Streams without folders of their own (scripted ones)
  // ignore it.
  virtual void watchFolder(std::string_view path, int descriptor) {
    (void)path;
    (void)descriptor;
  }
  // Provokes one event that the stream must then report, without changing anything: a read-only
  // open of the root, reported as an event on the root that carries FileEventFlags::liveness.
  // Blocks in the file system: from any thread but the handler's, under a deadline, after start()
  // succeeded. False when no event could be provoked (a stream that has none, a stopped stream, a
  // root that is no longer the folder watched).
  virtual bool provokeLivenessEvent() { return false; }
  // After it returns no handler runs or will run. Safe to call more than once, and before start.
  virtual void stop() = 0;
  // The number of kernel watches held now.
  virtual std::size_t watchCount() const = 0;
};

using FileEventStreamFactory = std::function<std::unique_ptr<FileEventStream>(FileEventStreamOptions)>;

// The inotify stream for real roots.
std::unique_ptr<FileEventStream> makeInotifyFileEventStream(FileEventStreamOptions options);

}  // namespace quorrel
