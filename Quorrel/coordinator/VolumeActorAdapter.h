#pragma once

#include <memory>

#include "Quorrel/coordinator/CoordinatedVolumeActor.h"
#include "core/volume/actor/VolumeActor.h"

namespace quorrel {

// The real volume actor as the coordinator sees it: each request goes to the actor's completion
// form, which posts the answer to the coordinator's queue, and presentation updates are followed
// through posted receives. Nothing here holds a thread, however many requests and followers wait.
class VolumeActorAdapter final : public CoordinatedVolumeActor {
 public:
  explicit VolumeActorAdapter(std::shared_ptr<VolumeActor> actor);

  // The factory the app uses: a real actor behind an adapter.
  static CoordinatedVolumeActorFactory factory();

  void start(Executor& replyQueue, Done done) override;
  void shutdown(Executor& replyQueue, Done done) override;
  void abortScanWithReason(std::string reason, Executor& replyQueue, Done done) override;
  void requestScanAbort(Executor& replyQueue, Reply<ScanAbortOutcome> reply) override;
  void enableWatch(Executor& replyQueue, Reply<bool> reply) override;
  void disableWatch(Executor& replyQueue, Reply<bool> reply) override;
  void checkRootAvailability(Executor& replyQueue, Done done) override;
  void scanStatus(Executor& replyQueue, Reply<VolumeActorScanStatus> reply) override;
  void statusPresentationSnapshot(Executor& replyQueue, Reply<VolumeStatusPresentationSnapshot> reply) override;
  void followPresentationUpdates(std::stop_token stop, Executor& replyQueue,
                                 std::function<void(VolumeUpdateNotification)> onUpdate, Done onFinished) override;
  // The sink hears the actor's count of scheduled full rescans, on the actor's queue.
  void setFullRescanScheduledSink(std::function<void(std::int64_t)> sink) override;
  std::uint64_t publishedVersion() const override;
  // A subtree rescan the command line asks for is queued or started, never awaited.
  void rescanSubtree(std::string path, Executor& replyQueue, Reply<VolumeTargetedRescanOutcome> reply) override;
  void watchPerformanceSnapshot(Executor& replyQueue, Reply<std::optional<WatchPerformanceSnapshot>> reply) override;
  void statusWithCompleteness(VolumeInfo volume, Executor& replyQueue,
                              Reply<std::optional<StatusWithCompleteness>> reply) override;
  std::optional<ScanEventBufferDiagnostics> currentScanBufferDiagnostics() const override;
  std::optional<PublishedIndexSnapshot> publishedIndexSnapshot() const override;
  void publishedNode(std::string path, std::uint64_t version, Executor& replyQueue,
                     Reply<std::optional<FilesystemMetadataLookup>> reply) override;
  void indexRootWithMetadata(Executor& replyQueue,
                             Reply<std::optional<VolumeActor::IndexRootWithMetadata>> reply) override;
  void presentationSnapshot(std::optional<VolumeChangeJournalCursor> cursor, Executor& replyQueue,
                            Reply<VolumePresentationSnapshot> reply) override;
  void setScanPublishCadence(std::optional<ScanPublishCadence> cadence, Executor& replyQueue, Done done) override;
  void reconcileChange(std::string path, Executor& replyQueue, Done done) override;
  void rescan(Executor& replyQueue, Done done) override;
  void rescanSubtreeNow(std::string path, Executor& replyQueue, Reply<VolumeTargetedRescanOutcome> reply) override;
  void completenessBindingEvidence(std::uint64_t version, Executor& replyQueue,
                                   Reply<std::optional<VolumeCompletenessBindingEvidence>> reply) override;

  const std::shared_ptr<VolumeActor>& actor() const { return actor_; }

 private:
  std::shared_ptr<VolumeActor> actor_;
};

}  // namespace quorrel
