#pragma once

#include <cstddef>

#include "core/index/tree/IndexNode.h"

namespace quorrel {

// Lets go of a tree that a publication replaced. The last reference to it frees every storage only
// it keeps alive. After a publication that rebuilt a few folders that is a few hundred storages,
// which the rebuild has just read, so freeing them on the calling thread costs less than waking a
// worker, and hands the freed blocks back to the allocator of the thread that builds the next
// tree. A tree that would free more (a previous scan's tree, a large folder taken out) goes to a
// worker, so that the caller's queue never waits for it; a large one the other workers help free
// (IndexTreeRelease).
struct ReplacedTreeRelease {
  // Storages freed on the calling thread at most.
  static constexpr std::size_t kInlineBudget = 4096;

  static void release(IndexNode root);
  // Whether letting go of `root` now frees at most `budget` storages. A storage counts when its
  // only holder is `root` or a counted storage; a children block shared with another storage makes
  // the count higher than what is freed, never lower. Stops as soon as the count passes `budget`.
  static bool freesAtMost(const IndexNode& root, std::size_t budget);
};

}  // namespace quorrel
