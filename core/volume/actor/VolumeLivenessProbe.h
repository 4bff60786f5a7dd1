#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/scanner/ScanIOResult.h"
#include "core/volume/actor/VolumeLiveWatch.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/SerialQueue.h"
#include "core/volume/watch/FSEventFlag.h"

namespace quorrel {

// The liveness probe of a watching volume: after a completed scan, one event is provoked on the
// stream by reading the root (never by writing in the tree), and it must arrive within 5 s or the
// watch is taken for dead. The watch holds which probe awaits its event and its timeout, so that
// stopping the watch ends them; this part decides when a probe starts and numbers each one, so a
// late answer or timeout finds its own. On the actor's queue only.
class VolumeLivenessProbe {
 public:
  // Answers this part weakly, alive as long as its owner: a reply that comes back to the queue
  // after the owner went finds nothing.
  using WeakSelf = std::function<std::weak_ptr<VolumeLivenessProbe>()>;

  // `isWatching` answers whether the volume still watches live (and is not shutting down);
  // `watchIsDead` stops the watch when a probe's event never came; `answered` is told, on the
  // queue, whether a provoked probe now awaits its event (a test's observation; may be empty).
  VolumeLivenessProbe(Clock& clock, std::shared_ptr<SerialQueue> queue, VolumeLiveWatch& watch, WeakSelf weakSelf,
                      std::function<bool()> isWatching, std::function<void()> watchIsDead,
                      std::function<void(bool armed)> answered);

  // Whether the next completed scan starts a probe.
  void setProbeAfterScan(bool pending) { pendingAfterScan_ = pending; }
  // Starts the probe a completed scan left pending, if the volume still watches.
  void startLivenessProbe();
  // A batch came: a probe's event in it ends the probe.
  void livenessProbeObserved(const FSEventFlags& batchFlags);
  void cancelLivenessProbe();

 private:
  void armLivenessProbe(std::uint64_t probe, const ScanIOResult<bool>& provoked);
  void livenessProbeTimedOut(std::uint64_t probe);

  Clock& clock_;
  const std::shared_ptr<SerialQueue> queue_;
  VolumeLiveWatch& watch_;
  const WeakSelf weakSelf_;
  const std::function<bool()> isWatching_;
  const std::function<void()> watchIsDead_;
  const std::function<void(bool)> answered_;
  bool pendingAfterScan_ = false;
  std::uint64_t probeCount_ = 0;
};

}  // namespace quorrel
