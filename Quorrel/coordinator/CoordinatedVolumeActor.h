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
  // The status and the completeness evidence of one moment, made into the volume's report.
  virtual void completenessReport(VolumeInfo volume, Executor& replyQueue,
                                  Reply<std::optional<QuorrelCLICompletenessReport>> reply);
  // Readable from any thread without entering the actor.
  virtual std::optional<ScanEventBufferDiagnostics> currentScanBufferDiagnostics() const;
  virtual std::optional<PublishedIndexSnapshot> publishedIndexSnapshot() const;
};

// Makes the actor of one scan root; creation never fails and does not start scanning.
using CoordinatedVolumeActorFactory =
    std::function<std::shared_ptr<CoordinatedVolumeActor>(VolumeActorConfiguration configuration)>;

}  // namespace quorrel
