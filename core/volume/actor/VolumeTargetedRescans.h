#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/index/builder/ScanBuilder.h"
#include "core/index/metadata/FilesystemMetadataContext.h"
#include "core/index/metadata/FilesystemMetadataSnapshot.h"
#include "core/coverage/records/ScanUnreadableObservation.h"
#include "core/scanner/ScanIOResult.h"
#include "core/volume/actor/VolumeActorConfiguration.h"
#include "core/volume/actor/VolumeFullRecovery.h"
#include "core/volume/actor/VolumeFullRecoveryRequests.h"
#include "core/volume/actor/VolumeIdentityLedger.h"
#include "core/volume/actor/VolumeTargetedRescanQueue.h"
#include "core/volume/actor/WatchPathStatus.h"
#include "core/volume/records/VolumeTargetedRescanOutcome.h"
#include "platform/dispatch/DelayedTask.h"

namespace quorrel {

// Runs a volume's subtree rescans: a folder the watch cannot trust (or the viewer asks about) is
// scanned again alone and its new subtree replaces the old one in the live tree, with the changes
// met meanwhile replayed on it, while the watch goes on. The waiting folders are taken in
// debounced passes; whatever a subtree cannot settle (a hard link whose names cannot all be found,
// a failed scan) becomes a full recovery.
//
// Confined to the volume actor's queue. What it reads of the volume and does to it goes through
// its host (the actor); the folders it serves wait in the volume's `VolumeTargetedRescanQueue`.
class VolumeTargetedRescans {
 public:
  static constexpr std::string_view subtreeCheckUnfinishedReason =
      "Live updates paused because subtree metadata access could not safely finish.";

  using OutcomeReply = std::move_only_function<void(VolumeTargetedRescanOutcome)>;
  using PathStatusReply = std::move_only_function<void(ScanIOResult<WatchPathStatus>)>;

  // What a subtree rescan reads of the volume and does to it. Every reply the host takes is run
  // on the volume's queue, or dropped with the volume.
  class Host {
   public:
    virtual ~Host() = default;
    virtual bool isShuttingDown() const = 0;
    virtual bool isUnavailable() const = 0;   // the volume went away
    virtual bool scanIsRunning() const = 0;   // the initial scan or a user's rescan
    virtual bool scanIsComplete() const = 0;  // it ended with the whole tree
    virtual bool abortIsPending() const = 0;
    virtual bool watchesLive() const = 0;
    virtual bool isDegraded() const = 0;
    virtual void post(Task task) = 0;
    virtual DelayedTask postAfter(Clock::Duration delay, Task task) = 0;
    // A fresh scan of the whole root, when one may start now.
    virtual void rescanRoot() = 0;
    // One lstat under its deadline.
    virtual void readPathStatus(const std::string& path, std::stop_token stop, PathStatusReply reply) = 0;
    // Re-reads the one item at `path` as the watch would; true when the tree changed.
    virtual bool reconcileItem(const std::string& path, const WatchPathStatus& status) = 0;
    virtual std::uint64_t indexVersion() const = 0;
    virtual std::int64_t heldMetadataCount() const = 0;
    virtual const FilesystemMetadataContext& metadataContext() const = 0;
    virtual std::uint64_t observationGeneration() const = 0;
    // The live tree's identities, and the tree as they read it.
    virtual VolumeIdentityLedger& liveLedger() = 0;
    virtual VolumeIdentityLedger::Tree& liveLedgerTree() = 0;
    // The initial scan still builds its tree: what a rescan meets goes into that tree too.
    virtual bool initialScanIsBuilding() const = 0;
    virtual void recordInitialScanIdentity(ScanRecord record) = 0;
    virtual bool holdsFolder(const std::string& path) const = 0;
    // Retires what the tree holds at these paths; false when that could not be settled.
    virtual bool removeIndexedPaths(const std::vector<IndexedFilesystemPath>& files,
                                    const std::vector<IndexedFilesystemPath>& directories) = 0;
    virtual void replaceSubtree(const std::string& path, const IndexNode& subtree,
                                FilesystemMetadataSnapshot metadata) = 0;
    // What the rescan of `path` met unreadable replaces what the coverage listed there.
    virtual void replaceSubtreeUnreadable(const std::string& path, const std::vector<ScanUnreadableObservation>& met,
                                          std::int64_t metCount, std::int64_t metExpected) = 0;
    // Applies the replay and publishes the changed subtree.
    virtual void publishSubtreeChange(const std::string& path, const std::vector<FSDelta>& replay) = 0;
    virtual void runScan(Scanner scanner, std::stop_token stop, ScanEventBufferDiagnosticKind kind,
                         VolumeFullRecovery::ScanEventHandler onEvent, VolumeFullRecovery::ScanEndHandler onEnd) = 0;
    virtual void finishScanDiagnostics(std::optional<Uuid> identifier, const std::optional<ScanCompletion>& terminal) = 0;
    virtual void sealCompletedDirectories(ScanBuilder& builder,
                                          const std::vector<ScanDirectoryCompletion>& completions) = 0;
    virtual void examineReplay(std::vector<FSDelta> deltas, BoundedFSDeltaAccumulator* buffer,
                               std::function<bool()> stillWanted, VolumeFullRecovery::ReplayReady done) = 0;
    virtual void stopWatch(std::string reason) = 0;
    virtual void statusChanged(bool immediately) = 0;
  };

  VolumeTargetedRescans(const VolumeActorConfiguration& configuration, VolumeTargetedRescanQueue& queue,
                        VolumeFullRecoveryRequests& fullRecoveryRequests, VolumeFullRecovery& fullRecovery,
                        Host& host);
  VolumeTargetedRescans(const VolumeTargetedRescans&) = delete;
  VolumeTargetedRescans& operator=(const VolumeTargetedRescans&) = delete;

  // Rescans the folder at `path` (or re-reads the one item there); `immediate` answers once the
  // folder was rescanned, else once it was queued or started.
  void rescanSubtree(const std::string& path, bool immediate, OutcomeReply reply);
  // Starts the loop that takes the waiting folders, unless one runs or a scan of the root does.
  void ensureTargetedRescanLoop();
  void cancelTargetedRescanLoop() { queue_.cancelLoop(); }

 private:
  struct Rescan;

  std::optional<VolumeTargetedRescanOutcome> rejection(const std::string& path) const;
  std::optional<VolumeTargetedRescanOutcome> disposition(const std::string& path);
  void startAfterProbe(const std::string& path, bool immediate, const ScanIOResult<WatchPathStatus>& read,
                       OutcomeReply reply);
  void loopPass(std::uint64_t generation, bool firstPass);
  void takePass(std::uint64_t generation);
  void runPending(std::vector<std::string> paths, std::size_t next, std::stop_token stop, Task done);
  void perform(const std::string& path, std::stop_token stop, Task done);
  void afterProbe(const std::shared_ptr<Rescan>& rescan, ScanIOResult<WatchPathStatus> read);
  void collectPreviousSubtree(Rescan& rescan);
  bool handleEvent(Rescan& rescan, ScanEvent& event);
  void handleRecord(Rescan& rescan, ScanRecord record);
  void decide(const std::shared_ptr<Rescan>& rescan);
  void install(Rescan& rescan, const std::vector<FSDelta>& replay);
  // Files the scan met with no name outside the subtree that have one outside now.
  std::unordered_set<HardlinkID> identitiesSharedSinceMet(const Rescan& rescan,
                                                          const std::vector<IndexedFilesystemPath>& subtreeFiles);
  void finish(Rescan& rescan);

  const VolumeActorConfiguration& configuration_;
  VolumeTargetedRescanQueue& queue_;
  VolumeFullRecoveryRequests& fullRecoveryRequests_;
  VolumeFullRecovery& fullRecovery_;
  Host& host_;
};

}  // namespace quorrel
