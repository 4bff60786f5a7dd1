#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "Quorrel/savedscans/BaselineStore.h"
#include "Quorrel/savedscans/GrowthBaseline.h"
#include "Quorrel/savedscans/GrowthBaselineLoadError.h"
#include "core/documents/baseline/BaselineDecodeError.h"
#include "core/documents/baseline/BaselineDocument.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Executor.h"
#include "platform/fs/FileError.h"

namespace quorrel {

// Loads the newest starting scan of one scan location for Growth, off the caller's thread: lists
// the location's files, reads and decodes the newest, and keeps it in a one-entry cache keyed by
// the file, so that loading the same newest file again costs one listing. Only the newest file
// counts: when it cannot be read, no older one is tried. A newest file that records another
// location (two keys can share a folder name) counts as no starting scan at all.
//
// All state lives on the loader's own queue. A load is a sequence of steps on that queue, and
// between them it may wait for a checkpoint hook (a test's seam); an invalidation, or the caller's
// stop request, at such a point turns the rest of the load into a cancellation that leaves the
// availability and the cache as the invalidation set them. Queued work keeps the loader's state
// alive, so the owner may drop the loader at any time.
//
// The listing and the read may hang (a data folder on a network volume): each runs on a
// blocking-work thread through a scan I/O broker and answers the queue as a next step, so the
// queue keeps serving meanwhile. One that takes longer than `fileCallDeadlineSeconds` fails the
// load with a `timedOut` file error.
class GrowthBaselineLoader {
 public:
  enum class Checkpoint { afterLatestURLCheck, afterDataRead, afterDecode };

  // Room for reading a whole starting scan of hundreds of megabytes from a slow disk.
  static constexpr double fileCallDeadlineSeconds = 60.0;

  // Counters since creation.
  struct Metrics {
    std::int64_t latestURLCheckCount = 0;
    std::int64_t dataReadCount = 0;
    std::int64_t decodeCount = 0;
    std::int64_t cacheHitCount = 0;
    std::int64_t cancellationCount = 0;
    std::int64_t invalidationCount = 0;
    friend bool operator==(const Metrics&, const Metrics&) = default;
  };

  struct State {
    std::optional<LoadedGrowthBaseline> cached;
    GrowthBaselineAvailability availability;
    std::uint64_t generation = 0;  // raised by every invalidation
    Metrics metrics;
  };

  using DataReader = std::function<std::expected<std::string, FileError>(const std::string& url)>;
  using Decoder = std::function<std::expected<BaselineDocument, BaselineDecodeError>(std::string_view bytes)>;
  // Called on the loader's queue; the load goes on when `resume` is called, from any thread. It
  // must not block: the queue stays free for invalidations while the load waits.
  using Resume = std::move_only_function<void()>;
  using CheckpointHook = std::function<void(Checkpoint, Resume resume)>;
  // The newest starting scan, or nothing when the location has none.
  using LoadResult = std::expected<std::optional<LoadedGrowthBaseline>, GrowthBaselineLoadError>;
  using LoadReply = std::move_only_function<void(LoadResult)>;

  // `clock` times the deadlines and must outlive the loader and its unanswered calls.
  GrowthBaselineLoader(BaselineStore store, std::string volumeKey, DataReader dataReader, Decoder decoder,
                       CheckpointHook checkpointHook = {}, Clock& clock = Clock::system());
  // The app's loader: reads whole files through the store and decodes them with BaselineCodec.
  GrowthBaselineLoader(BaselineStore store, std::string volumeKey, CheckpointHook checkpointHook = {},
                       Clock& clock = Clock::system());
  ~GrowthBaselineLoader();
  GrowthBaselineLoader(const GrowthBaselineLoader&) = delete;
  GrowthBaselineLoader& operator=(const GrowthBaselineLoader&) = delete;

  // Loads on the loader's queue and posts the outcome to `replyQueue`, which must live until the
  // answer is posted or the stop requested. A stop requested through `stop` posts the cancellation
  // before the request returns and ends the load at its next step.
  void load(std::stop_token stop, Executor& replyQueue, LoadReply reply);

  // Drops the cache and makes any load in progress end in a cancellation. Never waits.
  void invalidate();

  // The state once the work queued before this call has run. Never call it from the main queue.
  std::future<State> state();

 private:
  struct Core;

  std::shared_ptr<Core> core_;  // shared with queued work and resumptions, which may outlive the loader
};

}  // namespace quorrel
