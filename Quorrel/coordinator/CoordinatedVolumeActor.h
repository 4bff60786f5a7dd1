#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>

#include "Quorrel/access/VolumeInfo.h"
#include "core/cliprotocol/QuorrelCLICompletenessReport.h"
#include "core/volume/records/VolumeActorScanStatus.h"
#include "core/volume/records/WatchPerformanceSnapshot.h"
#include "core/index/tree/PublishedRootSlot.h"
#include "core/volume/actor/VolumeActor.h"
#include "core/volume/actor/VolumeActorConfiguration.h"
#include "core/volume/records/VolumeStatusPresentationSnapshot.h"
#include "core/volume/records/ScanEventBufferDiagnostics.h"
#include "core/volume/records/VolumeTargetedRescanOutcome.h"
#include "core/volume/records/VolumeUpdateNotification.h"
#include "core/coverage/VolumeCompletenessBindingEvidence.h"
#include "core/volume/actor/ScanPublishCadence.h"
#include "core/volume/records/VolumeChangeJournalCursor.h"
#include "core/volume/records/VolumePresentationSnapshot.h"
#include "platform/dispatch/Executor.h"

namespace quorrel {

// What the app coordinator asks of the volume actor of one scan root. Every request returns at
// once and answers by posting its reply to `replyQueue` (the main queue, which must outlive the
// answer): the coordinator never waits on an actor. The coordinator tells actors apart by object
// identity, so a late reply of a replaced actor is recognised and dropped.
class CoordinatedVolumeActor {
 public:
  using ScanAbortOutcome = VolumeActor::ScanAbortOutcome;
  template <class T>
  using Reply = std::move_only_function<void(T)>;
  using Done = std::move_only_function<void()>;

  virtual ~CoordinatedVolumeActor();

  virtual void start(Executor& replyQueue, Done done) = 0;
  virtual void shutdown(Executor& replyQueue, Done done) = 0;
  // Aborts running scan work with `reason`, or withdraws a completed scan with it.
  virtual void abortScanWithReason(std::string reason, Executor& replyQueue, Done done) = 0;
  virtual void requestScanAbort(Executor& replyQueue, Reply<ScanAbortOutcome> reply) = 0;
  // Each answers whether the actor did it.
  virtual void enableWatch(Executor& replyQueue, Reply<bool> reply) = 0;
  virtual void disableWatch(Executor& replyQueue, Reply<bool> reply) = 0;
  virtual void checkRootAvailability(Executor& replyQueue, Done done) = 0;
  virtual void scanStatus(Executor& replyQueue, Reply<VolumeActorScanStatus> reply) = 0;
  virtual void statusPresentationSnapshot(Executor& replyQueue, Reply<VolumeStatusPresentationSnapshot> reply) = 0;

  // Subscribes now, so that a start() requested after this call misses nothing. Each newest
  // notification goes to `onUpdate` on `replyQueue`; `onFinished` follows once the stream ended
  // (the actor shut down, or `stop` was requested).
  virtual void followPresentationUpdates(std::stop_token stop, Executor& replyQueue,
                                         std::function<void(VolumeUpdateNotification)> onUpdate,
                                         Done onFinished) = 0;
  // Called, on the actor's own thread, with the running count of full recovery rescans the actor
  // scheduled, each time it schedules one. The sink must only post elsewhere.
  virtual void setFullRescanScheduledSink(std::function<void(std::int64_t)> sink) = 0;

  // Readable from any thread without entering the actor.
  virtual std::uint64_t publishedVersion() const = 0;

  // What the command-line service asks. An actor that cannot tell gives the answer named here:
  // a rescan it cannot take is rejectedUnavailable, the rest nothing.
  virtual void rescanSubtree(std::string path, Executor& replyQueue, Reply<VolumeTargetedRescanOutcome> reply);
  virtual void watchPerformanceSnapshot(Executor& replyQueue, Reply<std::optional<WatchPerformanceSnapshot>> reply);
  // The actor's status of one moment and the volume's completeness report made from it, bound
  // to the version that status names.
  struct StatusWithCompleteness {
    VolumeActorScanStatus scanStatus;
    std::optional<QuorrelCLICompletenessReport> completeness;
  };
  virtual void statusWithCompleteness(VolumeInfo volume, Executor& replyQueue,
                                      Reply<std::optional<StatusWithCompleteness>> reply);
  // Readable from any thread without entering the actor.
  virtual std::optional<ScanEventBufferDiagnostics> currentScanBufferDiagnostics() const;
  virtual std::optional<PublishedIndexSnapshot> publishedIndexSnapshot() const;
  // The item's metadata and the tree's coverage at published `version`, from memory; nothing
  // while that version is not the one published.
  virtual void publishedNode(std::string path, std::uint64_t version, Executor& replyQueue,
                             Reply<std::optional<FilesystemMetadataLookup>> reply);
  // The live root with its metadata, as a starting scan files it; nothing from an actor that
  // cannot tell.
  virtual void indexRootWithMetadata(Executor& replyQueue,
                                     Reply<std::optional<VolumeActor::IndexRootWithMetadata>> reply);

  // What a viewer model asks. Its abort is requestScanAbort above; the outcome does not matter
  // to it.
  // The status and the change-journal entries after `cursor` (all retained ones without a
  // cursor, or for a cursor of another epoch).
  virtual void presentationSnapshot(std::optional<VolumeChangeJournalCursor> cursor, Executor& replyQueue,
                                    Reply<VolumePresentationSnapshot> reply) = 0;
  // The viewer's pacing of scan-time publications; an unchanged cadence is ignored.
  virtual void setScanPublishCadence(std::optional<ScanPublishCadence> cadence, Executor& replyQueue,
                                     Done done) = 0;
  // Re-reads one path the app itself just changed and applies what it finds before answering.
  virtual void reconcileChange(std::string path, Executor& replyQueue, Done done) = 0;
  // The user's full rescan of the root.
  virtual void rescan(Executor& replyQueue, Done done) = 0;
  // A subtree rescan the viewer asks for: a folder is rescanned before the answer comes.
  virtual void rescanSubtreeNow(std::string path, Executor& replyQueue, Reply<VolumeTargetedRescanOutcome> reply) = 0;
  // The identity that binds completeness assessments to published `version`, while it is the
  // last published one.
  virtual void completenessBindingEvidence(std::uint64_t version, Executor& replyQueue,
                                           Reply<std::optional<VolumeCompletenessBindingEvidence>> reply) = 0;
};

// Makes the actor of one scan root; creation never fails and does not start scanning.
using CoordinatedVolumeActorFactory =
    std::function<std::shared_ptr<CoordinatedVolumeActor>(VolumeActorConfiguration configuration)>;

}  // namespace quorrel
