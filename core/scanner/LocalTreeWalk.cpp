/*
 * Picks the kind of walk by the number of walkers and returns it behind the shared interface.
 */
#include "core/scanner/LocalTreeWalk.h"

#include <utility>

#include "core/scanner/DescriptorTreeWalk.h"
#include "core/scanner/ParallelTreeWalk.h"

namespace quorrel {

std::shared_ptr<LocalTreeWalk> openLocalTreeWalk(std::string rootPath, EntrySettlePolicy settlePolicy,
                                                 std::size_t walkers) {
  // A count of 0 takes the single-walker path too.
  if (walkers > 1) {
    return ParallelTreeWalk::open(std::move(rootPath), std::move(settlePolicy), walkers);
  }
  return DescriptorTreeWalk::open(std::move(rootPath), std::move(settlePolicy));
}

}  // namespace quorrel
