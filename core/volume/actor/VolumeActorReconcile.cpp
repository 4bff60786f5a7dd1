#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <unordered_set>

#include "core/index/tree/PathContainment.h"
#include "core/scanner/ScanIOBroker.h"
#include "core/volume/actor/VolumeActor.h"

namespace quorrel {

namespace reconcile_detail {
namespace {

constexpr double kReadDeadlineSeconds = 10;

bool isIgnoredOutcome(std::uint8_t outcome) { return (outcome >> 6) == 2; }
bool isUpsertOutcome(std::uint8_t outcome) { return (outcome >> 6) == 0; }

// The path as the app meant it: no "." or ".." components, no trailing slash.
std::string standardized(const std::string& path) {
  std::string normal = std::filesystem::path(path).lexically_normal().string();
  while (normal.size() > 1 && normal.ends_with('/')) {
    normal.pop_back();
  }
  return normal;
}

}  // namespace
}  // namespace reconcile_detail

// What must not change while the paths are read for the reads to still describe this index.
struct VolumeActor::ReconcileGuard {
  std::int64_t scanGeneration = 0;
  std::uint64_t indexVersion = 0;
  std::optional<std::int64_t> scanBuilderGeneration;
  std::uint64_t fullRecoveryGeneration = 0;
  bool fullRescanInFlight = false;
  std::vector<std::string> targetedRescanInFlight;  // sorted

  bool operator==(const ReconcileGuard&) const = default;
};

struct VolumeActor::Reconciliation {
  std::vector<std::string> paths;
  ReconcileGuard guard;
  std::vector<std::optional<WatchPathStatus>> reads;  // none: not read (refused, late or outside the root)
  Reply<void> done;  // on the caller's queue
};

void VolumeActor::reconcileChanges(std::vector<std::string> paths, Executor& replyQueue, Reply<void> done) {
  auto reconciliation = std::make_shared<Reconciliation>();
  reconciliation->done = postedTo<void>(replyQueue, std::move(done));
  std::unordered_set<std::string> seen;
  for (const std::string& path : paths) {
    std::string standard = reconcile_detail::standardized(path);
    if (seen.insert(standard).second) {
      reconciliation->paths.push_back(std::move(standard));
    }
  }
  queue_->post([self = shared_from_this(), reconciliation] {
    if (reconciliation->paths.empty()) {
      reconciliation->done();
      return;
    }
    reconciliation->guard = self->reconcileGuard();
    self->readNextReconciledPath(reconciliation);
  });
}

std::future<void> VolumeActor::reconcileChanges(std::vector<std::string> paths) {
  return awaitReply<void>([this, &paths](Executor& replyQueue, Reply<void> done) {
    reconcileChanges(std::move(paths), replyQueue, std::move(done));
  });
}

std::future<void> VolumeActor::reconcileChange(std::string path) { return reconcileChanges({std::move(path)}); }

void VolumeActor::currentInvalidationCounter(Executor& replyQueue, Reply<std::int64_t> reply) {
  onQueue<std::int64_t>([](VolumeActor& actor) { return actor.invalidationCounter_; }, replyQueue, std::move(reply));
}

std::future<std::int64_t> VolumeActor::currentInvalidationCounter() {
  return awaitReply<std::int64_t>([this](Executor& replyQueue, Reply<std::int64_t> reply) {
    currentInvalidationCounter(replyQueue, std::move(reply));
  });
}

void VolumeActor::simulateWatchEventLoss(Executor& replyQueue, Reply<void> done) {
  queue_->post([self = shared_from_this(), done = postedTo<void>(replyQueue, std::move(done))]() mutable {
    self->handleFSEventBatch(FSEventBatch{{}, {FSEventFlag::kernelDropped}}, std::move(done));
  });
}

std::future<void> VolumeActor::simulateWatchEventLoss() {
  return awaitReply<void>(
      [this](Executor& replyQueue, Reply<void> done) { simulateWatchEventLoss(replyQueue, std::move(done)); });
}

VolumeActor::ReconcileGuard VolumeActor::reconcileGuard() const {
  std::vector<std::string> inFlight = targetedRescanQueue_.inFlight();
  std::ranges::sort(inFlight);
  return {scanGeneration_,
          publication_.indexVersion(),
          initialScan_.generation(),
          fullRecovery_.generation(),
          fullRecoveryRequests_.isScanning(),
          std::move(inFlight)};
}

void VolumeActor::readNextReconciledPath(const std::shared_ptr<Reconciliation>& reconciliation) {
  if (reconciliation->reads.size() == reconciliation->paths.size()) {
    applyReconciliation(*reconciliation);
    reconciliation->done();
    return;
  }
  const std::string& path = reconciliation->paths[reconciliation->reads.size()];
  // A path outside the root is not this volume's to change; it is counted but never read.
  const bool insideRoot = PathContainment::relativeComponents(path, configuration_.rootPath).has_value();
  const std::optional<std::uint64_t> gateGeneration =
      insideRoot ? rootMetadataPhysicalAccessGate_->tryAcquire() : std::nullopt;
  if (!gateGeneration) {
    reconciliation->reads.emplace_back();
    readNextReconciledPath(reconciliation);
    return;
  }
  ScanIOBroker broker(ScanIOPolicy::protectedTimeout(reconcile_detail::kReadDeadlineSeconds), clock_);
  // The queue is held until the answer is posted: the actor may be gone before the call returns.
  broker.performThen(
      {}, std::nullopt,
      [gate = rootMetadataPhysicalAccessGate_, generation = *gateGeneration] { gate->release(generation); },
      [path](const ScanIOControl&) { return VolumeWatchBatch::lstatPath(path); },
      queue_,
      [weakActor = weak_from_this(), reconciliation](ScanIOResult<WatchPathStatus> read) {
        auto actor = weakActor.lock();
        if (!actor || actor->isShuttingDown_ || actor->reconcileGuard() != reconciliation->guard) {
          reconciliation->done();  // dropped whole: the reads may describe another index
          return;
        }
        reconciliation->reads.push_back(read.hasValue() ? std::optional(read.value()) : std::nullopt);
        actor->readNextReconciledPath(reconciliation);
      });
}

void VolumeActor::applyReconciliation(const Reconciliation& reconciliation) {
  if (isShuttingDown_ || reconcileGuard() != reconciliation.guard) {
    return;
  }
  for (std::size_t index = 0; index < reconciliation.paths.size(); ++index) {
    const std::string& path = reconciliation.paths[index];
    if (const std::optional<WatchPathStatus>& read = reconciliation.reads[index]) {
      const std::uint8_t outcome = read->status ? applyReconciledPath(path, &*read->status, std::nullopt)
                                                : applyReconciledPath(path, nullptr, read->error);
      if (initialScan_.builder() && !reconcile_detail::isIgnoredOutcome(outcome)) {
        initialScan_.overlay().recordFence(path, true, !reconcile_detail::isUpsertOutcome(outcome));
      }
      // A folder put back (restored from the Trash) comes with what it holds, which the read of
      // its own entry does not see: its subtree is read again, as for a folder Watch saw arrive.
      if (outcome == static_cast<std::uint8_t>(NodeKind::directory) && path != configuration_.rootPath) {
        queueTargetedRescan(path);
      }
    }
    invalidationCounter_ += 1;
  }
  if (!initialScan_.isRootIdentityHandshakePending()) {
    recordIndexMutation();
  }
  (void)publishIfNeeded(false);
  if (!isShuttingDown_) {
    broadcast(IndexUpdate::Kind::fsEventDelta, std::nullopt, reconciliation.paths);
  }
}

}  // namespace quorrel
