#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "core/scanner/RecoveryScanThrottle.h"
#include "core/volume/recovery/RecoveryScanBackoffPolicy.h"

namespace quorrel {

// The recovery throttle that samples the process's and the machine's load at most once per
// `sampleInterval` and answers with the backoff policy's delay. One instance serves every volume
// and both kinds of recovery, so pressure learned by one recovery carries over to the next;
// a pause of `idleResetInterval` between requests forgets it.
//
// Both loads leave out the processor time of the scans it paces and the volumes' other background
// work (`pacedWork`): the thresholds judge the rest of the app's work and the rest of the
// machine's, measured from the start of the scan they judge. A recovery walks on several threads, so counted in, its own walk alone would hold it
// at a 250 ms pause per batch on an idle machine, and at 500 ms wherever its walkers fill every
// core. The host's load is that of the processors the process may run on.
class SampledRecoveryScanThrottle final : public RecoveryScanThrottle {
 public:
  // Takes one sample; given the tally of the paced scans' own work.
  using ResourceReader = std::function<RecoveryScanResourceCounters(const ThreadCPUTally& pacedWork)>;

  // Negative intervals count as zero.
  SampledRecoveryScanThrottle(Clock::Duration sampleInterval, Clock::Duration idleResetInterval, const Clock& clock,
                              ResourceReader resourceReader, Sleeper pauseCaller);

  // 0.25 s samples, a 5 s idle reset, the system clock and the real load readings.
  static std::shared_ptr<SampledRecoveryScanThrottle> shared();

  Clock::Duration nextDelay() override;
  void pacedScanStarts() override;

  RecoveryScanBackoffPolicy policy() const;

 private:
  struct State {
    RecoveryScanBackoffPolicy policy;
    std::optional<Clock::TimePoint> lastCheckpointAt;
    std::optional<Clock::TimePoint> lastObservationAt;
    std::optional<RecoveryScanResourceCounters> lastCounters;
    Clock::Duration lastDelay{};  // the pause the last request was given

    // The next request samples the loads afresh rather than against the last sample; the level
    // keeps its memory.
    void forgetLoadSample() {
      lastObservationAt.reset();
      lastCounters.reset();
    }
  };

  const Clock::Duration sampleInterval_;
  const Clock::Duration idleResetInterval_;
  const Clock& clock_;
  const ResourceReader resourceReader_;
  mutable std::mutex mutex_;
  State state_;
};

}  // namespace quorrel
