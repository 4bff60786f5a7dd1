#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/index/metadata/FileIdentityRegistry.h"
#include "core/volume/actor/VolumeIdentityLedger.h"
#include "platform/load/ThreadCPUTally.h"

namespace quorrel {

// The two passes over the identity ledger that run in batches between the actor's other work:
// compacting the owners the watch left after a stop, and naming the single-link owners after a
// watched scan. One runs at a time; starting one, or cancelling, ends the other. On the actor's
// queue only.
class VolumeOwnerPasses {
 public:
  // Posts a step to the actor's queue; the step is dropped with the actor, or when `isStopped`
  // answers true as it runs.
  using Post = std::function<void(std::function<void(VolumeOwnerPasses&)> step)>;
  // Test tuning: batch sizes (positive) and what runs on the queue after each batch.
  struct Tuning {
    std::optional<std::int64_t> compactionBatchSize;
    std::function<void()> compactionBatchDone;
    std::optional<std::size_t> namingBatchItems;
    std::function<void()> namingBatchDone;
  };

  // `pacedWork` is where the passes count their processor time: background work of the volume's
  // own, like a recovery's walk, which the recovery throttle leaves out of the app's load.
  VolumeOwnerPasses(VolumeIdentityLedger& identities, Post post, std::function<bool()> isStopped,
                    std::function<std::shared_ptr<ThreadCPUTally>()> pacedWork, Tuning tuning);

  void scheduleOwnerCompaction();
  // Names the owners of the tree under `root`.
  void scheduleOwnerNaming(const IndexNode& root);
  void cancelOwnerPasses();
  bool isCompactionRunning() const { return compactionRunning_; }
  bool isNamingRunning() const { return namingRunning_; }

 private:
  void runOwnerCompaction(std::uint64_t generation, std::shared_ptr<std::vector<HardlinkID>> candidates,
                          std::size_t nextCandidate);
  void runOwnerNaming(std::uint64_t generation);

  VolumeIdentityLedger& identities_;
  const Post post_;
  const std::function<bool()> isStopped_;
  const std::function<std::shared_ptr<ThreadCPUTally>()> pacedWork_;
  const Tuning tuning_;
  std::uint64_t generation_ = 0;  // owner compaction's or naming's, whichever runs
  bool compactionRunning_ = false;
  bool namingRunning_ = false;
};

}  // namespace quorrel
