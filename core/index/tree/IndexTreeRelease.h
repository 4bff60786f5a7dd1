#pragma once

#include <cstdint>

#include "core/index/tree/IndexNode.h"

namespace quorrel {

class ComputeExecutor;

// Lets go of a whole tree with the compute executor's threads helping. Freeing a finished scan's
// million storages on one thread takes tens of milliseconds while the other cores idle; its
// folders' subtrees are freed independently of each other, so the caller frees the few folders at
// the top and the executor's threads, the caller among them, free the subtrees below side by side.
struct IndexTreeRelease {
  // A tree of fewer files is freed on the calling thread alone.
  static constexpr std::int64_t kSmallestSharedTreeFiles = 1 << 16;

  // Returns once every storage only `root` kept alive is freed.
  static void release(IndexNode root, ComputeExecutor& executor);
};

}  // namespace quorrel
