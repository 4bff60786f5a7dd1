#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "Quorrel/access/ScanLocationVolumeSource.h"
#include "Quorrel/access/VolumeInfo.h"
#include "core/scanner/ScanIOControl.h"
#include "core/scanner/ScanIOResult.h"
#include "platform/dispatch/BoundedChannel.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Executor.h"
#include "platform/dispatch/SerialQueue.h"

namespace quorrel {

// The mounted volumes: listed on request, and followed while volumes are mounted and unmounted.
// Each consumer (the coordinator, each scan location picker) owns an instance of its own.
//
// Listing the volumes is one blocking call run through a scan I/O broker with a 4-second
// deadline, renewed after each volume, on a thread of its own; the instance's queue only posts it
// and takes the answer. A late, failed or empty listing never replaces a good list: the previous
// one stays. Hidden (non-browsable) volumes are kept in the last good list even when a consumer
// asked to see only browsable ones.
//
// Every change of the mount table starts a fresh listing and cancels the one before; only the
// newest one may reach the stream, and none after monitoring stopped.
class MountedVolumes : public ScanLocationVolumeSource, public std::enable_shared_from_this<MountedVolumes> {
 public:
  // The blocking listing; runs only on a broker's worker.
  using EnumerationWorker = std::function<VolumeList(const ScanIOControl&)>;
  // Ends an observation of mount changes.
  using StopObserving = std::move_only_function<void()>;
  // Starts calling `onChange` (on the main queue, in the app) after each mount or unmount.
  using MountObserver = std::function<StopObserving(std::function<void()> onChange)>;

  static constexpr double enumerationProtectedTimeout = 4.0;

  // Lists with enumerateVolumes() and observes the mount table through watchMountTable().
  static std::shared_ptr<MountedVolumes> make();
  // `clock` times the deadlines and must outlive the instance and its listings.
  static std::shared_ptr<MountedVolumes> make(EnumerationWorker enumerationWorker, MountObserver observeMounts,
                                              Clock& clock);

  // Ends monitoring and the stream.
  ~MountedVolumes() override;
  MountedVolumes(const MountedVolumes&) = delete;
  MountedVolumes& operator=(const MountedVolumes&) = delete;

  // Lists the volumes now, apart from any stream, and hands the list to `reply` on `replyQueue`
  // (which must outlive the answer): the new list, or the last good one (perhaps empty) when this
  // listing fails. Without `includeHidden`, only browsable volumes.
  void currentVolumes(bool includeHidden, Executor& replyQueue, std::move_only_function<void(VolumeList)> reply);

  // Starts monitoring and returns the stream of lists, unbounded so that the consumer never misses
  // one: the first comes from the listing that monitoring starts with, then one per change whose
  // listing succeeds. One stream at a time: a second call finishes the earlier stream.
  std::shared_ptr<VolumeListStream> volumeUpdates(bool includeHidden) override;

  // Ends monitoring, finishes the stream and drops any listing still under way. Harmless when
  // idle; a later volumeUpdates() starts over.
  void stopMonitoring() override;

  // This machine's volumes from the mount table, the root first and then in the table's order
  // (see distinctVolumeMounts), hidden ones included (see VolumeVisibility). Stops early, with what it has, when `control` turns inactive.
  static VolumeList enumerateVolumes(const ScanIOControl& control);

  // Watches /proc/self/mountinfo on a thread of its own and posts `onChange` to the main queue.
  static StopObserving watchMountTable(std::function<void()> onChange);

 private:
  MountedVolumes(EnumerationWorker enumerationWorker, MountObserver observeMounts, Clock& clock);

  // On the queue.
  void startMonitoring();
  void scheduleRepublish();
  void publish(ScanIOResult<VolumeList> result, std::uint64_t generation, bool includeHidden);
  void endMonitoring();

  const EnumerationWorker enumerationWorker_;
  const MountObserver observeMounts_;
  Clock& clock_;
  // Shared with the listings' answers, which are posted to it.
  const std::shared_ptr<SerialQueue> queue_;

  // Touched only on queue_.
  std::shared_ptr<VolumeListStream> continuation_;
  StopObserving stopObserving_;
  bool streamIncludesHidden_ = false;
  std::uint64_t enumerationGeneration_ = 0;  // the newest listing for the stream; also bumped by a stop
  std::optional<std::stop_source> republishTask_;
  VolumeList latestSuccessfulVolumes_;  // unfiltered
};

}  // namespace quorrel
