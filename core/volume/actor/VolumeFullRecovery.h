#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/index/builder/ScanBuilder.h"
#include "core/index/builder/ScanBuilderPredecessor.h"
#include "core/index/builder/ScanSubtreeAdoptionStatistics.h"
#include "core/scanner/ScanEventStream.h"
#include "core/scanner/ScanIOResult.h"
#include "core/scanner/Scanner.h"
#include "core/volume/actor/ResolvedRootMetadata.h"
#include "core/volume/actor/TaskCompletion.h"
#include "core/volume/actor/VolumeActorConfiguration.h"
#include "core/volume/actor/VolumeCoverageCollector.h"
#include "core/volume/actor/VolumeFullRecoveryRequests.h"
#include "core/volume/actor/VolumeIdentityLedger.h"
#include "core/volume/actor/VolumeRootMetadataProbeResult.h"
#include "core/volume/delta/BoundedFSDeltaAccumulator.h"
#include "core/volume/records/FSDelta.h"
#include "core/volume/records/ScanEventBufferDiagnosticKind.h"
#include "core/volume/records/WatchRecoveryTrigger.h"
#include "platform/dispatch/Task.h"
#include "platform/random/Uuid.h"

namespace quorrel {

// Runs a volume's full recoveries, one at a time: the whole root scanned again beside the live
// tree, adopting the subtrees that did not change, and installed in its place with the changes
// the watch met meanwhile replayed on it. A recovery that cannot finish (the root's check did not
// answer, the scan failed, a request came while it ran) pauses live updates rather than show a
// tree it cannot vouch for.
//
// Confined to the volume actor's queue. What it reads of the volume and does to it goes through
// its host (the actor); the requests it serves are the volume's `VolumeFullRecoveryRequests`.
class VolumeFullRecovery {
 public:
  static constexpr std::string_view overtakenReason =
      "Live updates paused because filesystem activity was too high to reconcile safely.";
  static constexpr std::string_view rootCheckUnfinishedReason =
      "Live updates paused because root metadata access could not safely finish.";
  static constexpr std::string_view cancelledReason = "Watch recovery was cancelled before consistency was restored";
  static constexpr std::string_view endedEarlyReason = "Watch recovery ended before consistency was restored";
  static constexpr std::string_view failedPrefix = "Watch recovery failed: ";

  using ProbeReply = std::move_only_function<void(ScanIOResult<VolumeRootMetadataProbeResult>)>;
  // On the queue, for each event; false stops the scan.
  using ScanEventHandler = std::move_only_function<bool(ScanEvent&)>;
  // On the queue once the scan's producer ended, with its diagnostics' identifier.
  using ScanEndHandler = std::move_only_function<void(std::optional<Uuid>)>;
  using ReplayReady = std::move_only_function<void(const std::vector<FSDelta>* replay)>;

  // What a recovery reads of the volume and does to it. Every reply the host takes is run on the
  // volume's queue, or dropped with the volume.
  class Host {
   public:
    virtual ~Host() = default;
    virtual bool isShuttingDown() const = 0;
    virtual bool scanIsRunning() const = 0;   // the initial scan or a user's rescan
    virtual bool scanIsComplete() const = 0;  // it ended with the whole tree
    virtual bool subtreeRescanIsRunning() const = 0;
    virtual bool watchesLive() const = 0;
    virtual bool isDegraded() const = 0;
    virtual void post(Task task) = 0;
    // The root's metadata, read under its deadline, and what it settles.
    virtual void probeRoot(std::stop_token stop, ProbeReply reply) = 0;
    virtual ResolvedRootMetadata resolveRoot(const ScanIOResult<VolumeRootMetadataProbeResult>& probe) = 0;
    // The live tree and its identities, which a recovery adopts from and sizes its tables by.
    virtual ScanBuilderPredecessor liveTree() = 0;
    virtual const VolumeIdentityLedger& liveIdentities() const = 0;
    virtual void runScan(Scanner scanner, std::stop_token stop, ScanEventBufferDiagnosticKind kind,
                         ScanEventHandler onEvent, ScanEndHandler onEnd) = 0;
    virtual void finishScanDiagnostics(std::optional<Uuid> identifier, const std::optional<ScanCompletion>& terminal) = 0;
    virtual void sealCompletedDirectories(ScanBuilder& builder,
                                          const std::vector<ScanDirectoryCompletion>& completions) = 0;
    // Looks at the paths of the changes to replay (with those `buffer` receives meanwhile);
    // `done` gets them, or nothing when they are no longer wanted or the look failed.
    virtual void examineReplay(std::vector<FSDelta> deltas, BoundedFSDeltaAccumulator* buffer,
                               std::function<bool()> stillWanted, ReplayReady done) = 0;
    // Replaces the live tree with the recovered one and applies the replay on it.
    virtual void installTree(ScanBuilder::FinalizedTree tree, VolumeIdentityLedger identities,
                             const FilesystemMetadataContext& context, const std::vector<FSDelta>& replay,
                             const ScanSubtreeAdoptionStatistics& adoption, bool completesInitialScan) = 0;
    virtual void stopWatch(std::string reason) = 0;
    virtual void statusChanged(bool immediately) = 0;
    // A recovery ended: the subtree rescans it held back may go on.
    virtual void recoveryEnded() = 0;
  };

  VolumeFullRecovery(const VolumeActorConfiguration& configuration, VolumeFullRecoveryRequests& requests,
                     VolumeCoverageCollector& coverage, Host& host);
  VolumeFullRecovery(const VolumeFullRecovery&) = delete;
  VolumeFullRecovery& operator=(const VolumeFullRecovery&) = delete;

  // Asks for a recovery and starts one unless something running now picks the request up when it
  // ends. `trigger` names what asked; nothing adds no trigger.
  void requestFullRecovery(std::optional<WatchRecoveryTrigger> trigger);
  // The initial scan completed without a tree it can trust: the recovery completes it.
  void requestInitialScanRecovery(std::optional<WatchRecoveryTrigger> trigger);
  // Stops the running recovery and forgets every request.
  void cancelFullRecovery();
  // `done` runs once the recovery running or scheduled now ended (at once when none is).
  void whenIdle(Task done);

  bool isRunning() const noexcept { return running_ != nullptr; }
  bool completesInitialScan() const noexcept { return completesInitialScan_; }
  // Changes with every cancellation, so work begun before one can tell.
  std::uint64_t generation() const noexcept { return generation_; }

 private:
  struct Run;

  bool isCurrent(const Run& run) const;
  void startRequested(const std::shared_ptr<Run>& run);
  void afterProbe(const std::shared_ptr<Run>& run, ScanIOResult<VolumeRootMetadataProbeResult> probe);
  std::optional<ScanBuilderPredecessor> adoptionSource(std::optional<std::uint64_t> primaryDevice);
  bool handleEvent(Run& run, ScanEvent& event);
  void decide(const std::shared_ptr<Run>& run);
  std::optional<std::vector<FSDelta>> drainReplay(const std::optional<ScanCompletion>& terminal);
  void install(Run& run, const std::vector<FSDelta>& replay);
  void finishScan(const std::shared_ptr<Run>& run);
  void afterScan(const std::shared_ptr<Run>& run);

  const VolumeActorConfiguration& configuration_;
  VolumeFullRecoveryRequests& requests_;
  VolumeCoverageCollector& coverage_;
  Host& host_;
  std::shared_ptr<Run> running_;
  std::uint64_t generation_ = 0;
  bool completesInitialScan_ = false;
};

}  // namespace quorrel
