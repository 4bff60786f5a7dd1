/*
 * Supplies the default answers for requests that an actor need not support, so an implementation
 * overrides just those it can serve. The defaults with a reply queue post their answer instead of
 * calling it inline, which means a caller sees the same asynchronous order whether or not the
 * actor supports the request.
 */
#include "Quorrel/coordinator/CoordinatedVolumeActor.h"

#include <utility>

namespace quorrel {

// The reply is move-only, so it is moved into the closure, and the closure is `mutable` because
// calling the reply needs non-const access.
void CoordinatedVolumeActor::rescanSubtree(std::string, Executor& replyQueue, Reply<VolumeTargetedRescanOutcome> reply) {
  replyQueue.post([reply = std::move(reply)]() mutable { reply(VolumeTargetedRescanOutcome::rejectedUnavailable); });
}

void CoordinatedVolumeActor::publishedNode(std::string, std::uint64_t, Executor& replyQueue,
                                           Reply<std::optional<FilesystemMetadataLookup>> reply) {
  replyQueue.post([reply = std::move(reply)]() mutable { reply(std::nullopt); });
}

void CoordinatedVolumeActor::indexRootWithMetadata(Executor& replyQueue,
                                                   Reply<std::optional<VolumeActor::IndexRootWithMetadata>> reply) {
  replyQueue.post([reply = std::move(reply)]() mutable { reply(std::nullopt); });
}

void CoordinatedVolumeActor::watchPerformanceSnapshot(Executor& replyQueue,
                                                      Reply<std::optional<WatchPerformanceSnapshot>> reply) {
  replyQueue.post([reply = std::move(reply)]() mutable { reply(std::nullopt); });
}

void CoordinatedVolumeActor::statusWithCompleteness(VolumeInfo, Executor& replyQueue,
                                                    Reply<std::optional<StatusWithCompleteness>> reply) {
  replyQueue.post([reply = std::move(reply)]() mutable { reply(std::nullopt); });
}

// Returned directly, without a queue, since this getter must be readable from any thread.
std::optional<ScanEventBufferDiagnostics> CoordinatedVolumeActor::currentScanBufferDiagnostics() const {
  return std::nullopt;
}

std::optional<PublishedIndexSnapshot> CoordinatedVolumeActor::publishedIndexSnapshot() const { return std::nullopt; }

}  // namespace quorrel
