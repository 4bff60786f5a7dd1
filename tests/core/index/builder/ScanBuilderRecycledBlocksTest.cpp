#include "core/index/builder/ScanBuilderRecycledBlocks.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace quorrel {
namespace {

// A size of its own, so that no other code's blocks are among those kept.
using Blocks = ScanBuilderRecycledBlocks<72>;

TEST(ScanBuilderRecycledBlocksTest, TheBlocksAThreadGaveUpLastAreTheFirstItTakesAgainAndNoOtherThreadTakesThem) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "nothing is kept under AddressSanitizer";
#endif
  void* first = Blocks::take();
  void* second = Blocks::take();
  Blocks::give(first);
  Blocks::give(second);
  EXPECT_EQ(Blocks::take(), second);
  EXPECT_EQ(Blocks::take(), first);
  Blocks::give(first);
  Blocks::give(second);

  // Another thread gives up more than are kept, and ends: what it kept is its own, freed with it.
  std::thread([] {
    std::vector<void*> blocks(1000);
    for (void*& block : blocks) {
      block = Blocks::take();
    }
    for (void* block : blocks) {
      Blocks::give(block);
    }
  }).join();
  EXPECT_EQ(Blocks::take(), second) << "a thread takes back only what it gave up";
  Blocks::give(second);
}

}  // namespace
}  // namespace quorrel
