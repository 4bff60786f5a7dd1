#include "Quorrel/savedscans/GrowthBaselineLoader.h"

#include <utility>
#include <vector>

#include "core/documents/baseline/BaselineCodec.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/random/Uuid.h"

namespace quorrel {

// One load in progress: what it noted at its start, and what it has read so far.
struct LoadOperation {
  std::stop_token stop;
  Executor* replyQueue = nullptr;
  GrowthBaselineLoader::LoadReply reply;
  std::uint64_t notedGeneration = 0;
  GrowthBaselineAvailability notedAvailability;
  std::optional<std::string> newestURL;
  std::string bytes;
  std::optional<BaselineDocument> document;
};

struct GrowthBaselineLoader::Core : std::enable_shared_from_this<Core> {
  using Operation = std::shared_ptr<LoadOperation>;
  using Step = void (Core::*)(const Operation&);

  Core(BaselineStore baselineStore, std::string key, DataReader reader, Decoder documentDecoder, CheckpointHook hook)
      : store(std::move(baselineStore)),
        volumeKey(std::move(key)),
        dataReader(std::move(reader)),
        decoder(std::move(documentDecoder)),
        checkpointHook(std::move(hook)) {}

  void start(const Operation& operation) {
    operation->notedGeneration = state.generation;
    operation->notedAvailability = state.availability;
    state.availability = GrowthBaselineAvailability::of(GrowthBaselineAvailability::State::loading);
    if (!passesGuard(operation)) {
      return;
    }
    ++state.metrics.latestURLCheckCount;
    auto urls = store.baselineFileURLs(volumeKey);
    if (!urls) {
      fail(operation, GrowthBaselineLoadError{urls.error()});
      return;
    }
    if (!urls->empty()) {
      operation->newestURL = std::move(urls->back());
    }
    await(Checkpoint::afterLatestURLCheck, operation, &Core::afterLatestURLCheck);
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
    auto bytes = dataReader(*operation->newestURL);
    if (!bytes) {
      fail(operation, GrowthBaselineLoadError{bytes.error()});
      return;
    }
    operation->bytes = std::move(*bytes);
    await(Checkpoint::afterDataRead, operation, &Core::afterDataRead);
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

  static void send(const Operation& operation, LoadResult result) {
    operation->replyQueue->post(
        [operation, result = std::move(result)]() mutable { operation->reply(std::move(result)); });
  }

  BaselineStore store;
  std::string volumeKey;
  DataReader dataReader;
  Decoder decoder;
  CheckpointHook checkpointHook;
  State state;  // touched only on the queue
  SerialQueue queue{"quorrel.growth.baseline-loader." + Uuid::random().text()};
};

GrowthBaselineLoader::GrowthBaselineLoader(BaselineStore store, std::string volumeKey, DataReader dataReader,
                                           Decoder decoder, CheckpointHook checkpointHook)
    : core_(std::make_shared<Core>(std::move(store), std::move(volumeKey), std::move(dataReader), std::move(decoder),
                                   std::move(checkpointHook))) {}

GrowthBaselineLoader::GrowthBaselineLoader(BaselineStore store, std::string volumeKey, CheckpointHook checkpointHook)
    : GrowthBaselineLoader(
          store, std::move(volumeKey), [store](const std::string& url) { return store.readData(url); },
          [](std::string_view bytes) { return BaselineCodec::decode(bytes); }, std::move(checkpointHook)) {}

GrowthBaselineLoader::~GrowthBaselineLoader() = default;

void GrowthBaselineLoader::load(std::stop_token stop, Executor& replyQueue, LoadReply reply) {
  auto operation = std::make_shared<LoadOperation>();
  operation->stop = std::move(stop);
  operation->replyQueue = &replyQueue;
  operation->reply = std::move(reply);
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
