/*
 * Walks the identity ledger in chains of posted steps: each step handles one batch and then posts
 * its successor. Both kinds of pass share one generation number, which scheduling raises through
 * cancelOwnerPasses and each step carries as a copy. A step whose copy no longer matches returns
 * before it touches the ledger or the flags, so a chain still on the queue ends without being
 * removed from it.
 */
#include "core/volume/actor/VolumeOwnerPasses.h"

#include <algorithm>
#include <utility>

namespace quorrel {
namespace {

constexpr std::int64_t kOwnerCompactionBatchSize = 4096;
constexpr std::size_t kOwnerNamingBatchItems = 4096;

}  // namespace

VolumeOwnerPasses::VolumeOwnerPasses(VolumeIdentityLedger& identities, Post post, std::function<bool()> isStopped,
                                     std::function<std::shared_ptr<ThreadCPUTally>()> pacedWork, Tuning tuning)
    : identities_(identities),
      post_(std::move(post)),
      isStopped_(std::move(isStopped)),
      pacedWork_(std::move(pacedWork)),
      tuning_(std::move(tuning)) {}

// The flags are cleared here because an outdated step leaves them alone.
void VolumeOwnerPasses::cancelOwnerPasses() {
  generation_ += 1;
  compactionRunning_ = false;
  namingRunning_ = false;
  identities_.stopNamingOwners();
}

void VolumeOwnerPasses::scheduleOwnerCompaction() {
  cancelOwnerPasses();
  // The list is taken once and shared by the steps, so an owner that becomes a candidate later is
  // not visited by this pass.
  auto candidates = std::make_shared<std::vector<HardlinkID>>(identities_.compactionCandidates());
  compactionRunning_ = true;
  post_([generation = generation_, candidates](VolumeOwnerPasses& passes) {
    passes.runOwnerCompaction(generation, candidates, 0);
  });
}

void VolumeOwnerPasses::runOwnerCompaction(std::uint64_t generation,
                                           std::shared_ptr<std::vector<HardlinkID>> candidates,
                                           std::size_t nextCandidate) {
  if (generation != generation_ || isStopped_()) {
    return;  // a newer run or a cancellation owns the running flag
  }
  const std::shared_ptr<ThreadCPUTally> tally = pacedWork_();
  const ThreadCPUTally::Scope counted(tally.get());
  // The end is found by a step of its own: with 4096 candidates and a batch of 4096, the first
  // step covers 0 to 4096 and the second only clears the flag. An empty list ends at its first
  // step.
  if (nextCandidate >= candidates->size()) {
    compactionRunning_ = false;
    return;
  }
  // At least one, since a batch of zero would leave `end` at `nextCandidate` and the chain would
  // post itself forever.
  const auto batchSize = static_cast<std::size_t>(
      std::max<std::int64_t>(1, tuning_.compactionBatchSize.value_or(kOwnerCompactionBatchSize)));
  const std::size_t end = std::min(candidates->size(), nextCandidate + batchSize);
  for (std::size_t index = nextCandidate; index < end; ++index) {
    identities_.compactOwner((*candidates)[index]);
  }
  if (tuning_.compactionBatchDone) {
    tuning_.compactionBatchDone();
  }
  // Other work of the actor runs between batches.
  post_([generation, candidates, end](VolumeOwnerPasses& passes) { passes.runOwnerCompaction(generation, candidates, end); });
}

void VolumeOwnerPasses::scheduleOwnerNaming(const IndexNode& root) {
  cancelOwnerPasses();
  // This must follow the cancellation, whose stopNamingOwners would otherwise end the walk begun
  // here.
  identities_.beginNamingOwners(root);
  namingRunning_ = true;
  post_([generation = generation_](VolumeOwnerPasses& passes) { passes.runOwnerNaming(generation); });
}

void VolumeOwnerPasses::runOwnerNaming(std::uint64_t generation) {
  if (generation != generation_ || isStopped_()) {
    return;  // a newer pass or a cancellation owns the running flag
  }
  const std::shared_ptr<ThreadCPUTally> tally = pacedWork_();
  const ThreadCPUTally::Scope counted(tally.get());
  // A scan or recovery that replaced the ledger since took the walk with the one it replaced.
  const bool more = identities_.nameOwners(tuning_.namingBatchItems.value_or(kOwnerNamingBatchItems));
  if (tuning_.namingBatchDone) {
    tuning_.namingBatchDone();
  }
  // The ledger keeps the walk's position, so a step carries only its generation.
  if (!more) {
    namingRunning_ = false;
    return;
  }
  // Other work of the actor runs between batches.
  post_([generation](VolumeOwnerPasses& passes) { passes.runOwnerNaming(generation); });
}

}  // namespace quorrel
