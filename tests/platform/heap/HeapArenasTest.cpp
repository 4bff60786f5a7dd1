#include "platform/heap/HeapArenas.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

#include "tests/platform/heap/CallingThreadArena.h"

namespace quorrel {
namespace {

using testing::callingThreadsArena;

// The arena a fresh thread allocates from once bound as the group's `threadIndex`th, after it
// allocated and freed a block there.
unsigned arenaOfThreadBoundAs(HeapArenas& arenas, std::size_t threadIndex) {
  unsigned arena = 0;
  std::thread([&] {
    arenas.bindCallingThread(threadIndex);
    static_cast<void>(std::make_unique<std::vector<int>>(1000));
    arena = callingThreadsArena();
  }).join();
  return arena;
}

// Threads take the group's arenas in turn, none of them the one every other thread shares.
TEST(HeapArenas, ThreadsTakeTheGroupsOwnArenasInTurn) {
  if (!runsOnJemalloc()) {
    GTEST_SKIP() << "not linked with jemalloc";
  }
  HeapArenas arenas(2);
  const unsigned first = arenaOfThreadBoundAs(arenas, 0);
  const unsigned second = arenaOfThreadBoundAs(arenas, 1);
  EXPECT_NE(first, second);
  EXPECT_EQ(arenaOfThreadBoundAs(arenas, 2), first);
  EXPECT_EQ(arenaOfThreadBoundAs(arenas, 3), second);
  const unsigned shared = callingThreadsArena();
  EXPECT_NE(first, shared);
  EXPECT_NE(second, shared);
}

}  // namespace
}  // namespace quorrel
