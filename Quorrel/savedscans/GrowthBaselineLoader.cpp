#include "Quorrel/savedscans/GrowthBaselineLoader.h"

#include <atomic>
#include <cerrno>
#include <utility>
#include <vector>

#include "core/documents/baseline/BaselineCodec.h"
#include "core/scanner/ScanIOBroker.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/random/Uuid.h"

namespace quorrel {

// One load in progress: what it noted at its start, and what it has read so far.
struct LoadOperation {
  std::stop_token stop;
  Executor* replyQueue = nullptr;
  GrowthBaselineLoader::LoadReply reply;
  std::atomic<bool> answered = false;
  // Answers a stopped load at once, from the stopping thread, so that nothing reaches the reply
  // queue after the stop: its owner may go right after.
  std::optional<std::stop_callback<std::function<void()>>> answerOnStop;
  std::uint64_t notedGeneration = 0;
  GrowthBaselineAvailability notedAvailability;
  std::optional<std::string> newestURL;
  std::string bytes;
  std::optional<BaselineDocument> document;
};

struct GrowthBaselineLoader::Core : std::enable_shared_from_this<Core> {
  using Operation = std::shared_ptr<LoadOperation>;
  using Step = void (Core::*)(const Operation&);

  Core(BaselineStore baselineStore, std::string key, DataReader reader, Decoder documentDecoder, CheckpointHook hook,
       Clock& callClock)
      : store(std::move(baselineStore)),
        volumeKey(std::move(key)),
        dataReader(std::move(reader)),
        decoder(std::move(documentDecoder)),
        checkpointHook(std::move(hook)),
        clock(callClock) {}

  void start(const Operation& operation) {
    operation->notedGeneration = state.generation;
    operation->notedAvailability = state.availability;
    state.availability = GrowthBaselineAvailability::of(GrowthBaselineAvailability::State::loading);
    if (!passesGuard(operation)) {
      return;
    }
    ++state.metrics.latestURLCheckCount;
    callStore(
        operation, FileError::fromErrno(ETIMEDOUT, "list the starting scans in", store.baseDirectory()),
        [store = store, key = volumeKey](const ScanIOControl&) { return store.baselineFileURLs(key); },
        [](Core& core, const Operation& load, std::vector<std::string> urls) {
          if (!urls.empty()) {
            load->newestURL = std::move(urls.back());
          }
          core.await(Checkpoint::afterLatestURLCheck, load, &Core::afterLatestURLCheck);
        });
  }

  void afterLatestURLCheck(const Operation& operation) {
    if (!passesGuard(operation)) {
      return;
    }
    if (!operation->newestURL) {
      finishAbsent(operation);
      return;
    }
    if (state.cached && state.cached->revision.fileURL == *operation->newestURL) {
      ++state.metrics.cacheHitCount;
      state.availability = GrowthBaselineAvailability::available(state.cached->revision);
      reply(operation, state.cached);
      return;
    }
    ++state.metrics.dataReadCount;
    callStore(
        operation, FileError::fromErrno(ETIMEDOUT, "read", *operation->newestURL),
        [reader = dataReader, url = *operation->newestURL](const ScanIOControl&) { return reader(url); },
        [](Core& core, const Operation& load, std::string bytes) {
          load->bytes = std::move(bytes);
          core.await(Checkpoint::afterDataRead, load, &Core::afterDataRead);
        });
  }

  // Runs `call` (a store call that may hang) on a blocking-work thread under the deadline, and
  // goes on with its value as `next` on the queue, which stays free for invalidations meanwhile.
  // A failed call fails the load with its error, one given up with `timedOut`.
  template <class Call, class Next>
  void callStore(const Operation& operation, FileError timedOut, Call call, Next next) {
    using Answer = ScanIOResult<ScanIOOperationResult<Call>>;
    const auto broker =
        std::make_shared<ScanIOBroker>(ScanIOPolicy::protectedTimeout(fileCallDeadlineSeconds), clock);
    broker->performThen(operation->stop, std::move(call), queue,
                        [core = shared_from_this(), operation, broker, timedOut = std::move(timedOut),
                         next = std::move(next)](Answer answer) mutable {
                          if (!core->passesGuard(operation)) {
                            return;
                          }
                          if (!answer.hasValue()) {
                            const bool isBusy = answer.outcome() == ScanIOOutcome::workerBudgetExhausted;
                            core->fail(operation, GrowthBaselineLoadError{
                                                      isBusy ? FileError::fromErrno(EBUSY, timedOut.operation,
                                                                                    timedOut.path)
                                                             : timedOut});
                            return;
                          }
                          auto& value = answer.value();
                          if (!value) {
                            core->fail(operation, GrowthBaselineLoadError{value.error()});
                            return;
                          }
                          next(*core, operation, std::move(*value));
                        });
  }

  void afterDataRead(const Operation& operation) {
    if (!passesGuard(operation)) {
      return;
    }
    ++state.metrics.decodeCount;
    auto document = decoder(operation->bytes);
    operation->bytes = {};
    if (!document) {
      fail(operation, GrowthBaselineLoadError{document.error()});
      return;
    }
    operation->document = std::move(*document);
    await(Checkpoint::afterDecode, operation, &Core::afterDecode);
  }

  void afterDecode(const Operation& operation) {
    if (!passesGuard(operation)) {
      return;
    }
    BaselineDocument& document = *operation->document;
    // Two location keys can share one folder name; another location's tree is no starting scan
    // of this one.
    if (document.volumeKey != volumeKey) {
      finishAbsent(operation);
      return;
    }
    LoadedGrowthBaseline loaded{
        .revision = {*operation->newestURL, document.createdAt},
        .root = std::make_shared<const BaselineNode>(std::move(document.root)),
        .rootIdentityValue = std::move(document.metadata.rootIdentityValue),
    };
    state.cached = loaded;
    state.availability = GrowthBaselineAvailability::available(loaded.revision);
    reply(operation, std::move(loaded));
  }

  // Goes on with `next` at once without a hook; otherwise when the hook resumes, as a new task,
  // so that invalidations queued meanwhile run first.
  void await(Checkpoint checkpoint, const Operation& operation, Step next) {
    if (!checkpointHook) {
      (this->*next)(operation);
      return;
    }
    checkpointHook(checkpoint, [core = shared_from_this(), operation, next] {
      core->queue.post([core, operation, next] { ((*core).*next)(operation); });
    });
  }

  // False, after ending the load as cancelled, when its caller stopped it or an invalidation came
  // since it started.
  bool passesGuard(const Operation& operation) {
    if (!operation->stop.stop_requested() && state.generation == operation->notedGeneration) {
      return true;
    }
    ++state.metrics.cancellationCount;
    if (state.generation == operation->notedGeneration) {
      using enum GrowthBaselineAvailability::State;
      if (operation->notedAvailability.state == loading) {
        // Another load was under way when this one started: what the cache says is what is known.
        state.availability = state.cached ? GrowthBaselineAvailability::available(state.cached->revision)
                                          : GrowthBaselineAvailability::of(unchecked);
      } else {
        state.availability = operation->notedAvailability;
      }
    }
    send(operation, std::unexpected(GrowthBaselineLoadError::cancelled()));
    return false;
  }

  void finishAbsent(const Operation& operation) {
    state.cached.reset();
    state.availability = GrowthBaselineAvailability::of(GrowthBaselineAvailability::State::absent);
    reply(operation, std::nullopt);
  }

  // The cache stays: an earlier good load of an older file is still worth comparing with.
  void fail(const Operation& operation, GrowthBaselineLoadError error) {
    if (state.generation == operation->notedGeneration) {
      state.availability = GrowthBaselineAvailability::of(GrowthBaselineAvailability::State::failed);
    }
    send(operation, std::unexpected(std::move(error)));
  }

  void reply(const Operation& operation, std::optional<LoadedGrowthBaseline> loaded) {
    send(operation, LoadResult(std::move(loaded)));
  }

  // The first answer is the only one: the caller's stop may have given it already.
  static void send(LoadOperation& operation, LoadResult result) {
    if (operation.answered.exchange(true)) {
      return;
    }
    operation.replyQueue->post(
        [reply = std::move(operation.reply), result = std::move(result)]() mutable { reply(std::move(result)); });
  }

  static void send(const Operation& operation, LoadResult result) { send(*operation, std::move(result)); }

  BaselineStore store;
  std::string volumeKey;
  DataReader dataReader;
  Decoder decoder;
  CheckpointHook checkpointHook;
  Clock& clock;
  State state;  // touched only on the queue
  SerialQueue queue{"quorrel.growth.baseline-loader." + Uuid::random().text()};
};

GrowthBaselineLoader::GrowthBaselineLoader(BaselineStore store, std::string volumeKey, DataReader dataReader,
                                           Decoder decoder, CheckpointHook checkpointHook, Clock& clock)
    : core_(std::make_shared<Core>(std::move(store), std::move(volumeKey), std::move(dataReader), std::move(decoder),
                                   std::move(checkpointHook), clock)) {}

GrowthBaselineLoader::GrowthBaselineLoader(BaselineStore store, std::string volumeKey, CheckpointHook checkpointHook,
                                           Clock& clock)
    : GrowthBaselineLoader(
          store, std::move(volumeKey), [store](const std::string& url) { return store.readData(url); },
          // A starting scan is compared by its tree: its item records are checked but not kept.
          [](std::string_view bytes) { return BaselineCodec::decode(bytes, BaselineCodec::ItemRecords::checkedOnly); },
          std::move(checkpointHook), clock) {}

GrowthBaselineLoader::~GrowthBaselineLoader() = default;

void GrowthBaselineLoader::load(std::stop_token stop, Executor& replyQueue, LoadReply reply) {
  auto operation = std::make_shared<LoadOperation>();
  operation->stop = std::move(stop);
  operation->replyQueue = &replyQueue;
  operation->reply = std::move(reply);
  operation->answerOnStop.emplace(operation->stop, [answering = operation.get()] {
    Core::send(*answering, std::unexpected(GrowthBaselineLoadError::cancelled()));
  });
  core_->queue.post([core = core_, operation] { core->start(operation); });
}

void GrowthBaselineLoader::invalidate() {
  core_->queue.post([core = core_] {
    ++core->state.generation;
    core->state.cached.reset();
    core->state.availability = GrowthBaselineAvailability::of(GrowthBaselineAvailability::State::unchecked);
    ++core->state.metrics.invalidationCount;
  });
}

std::future<GrowthBaselineLoader::State> GrowthBaselineLoader::state() {
  auto promise = std::make_shared<std::promise<State>>();
  auto future = promise->get_future();
  core_->queue.post([core = core_, promise] { promise->set_value(core->state); });
  return future;
}

}  // namespace quorrel
