#include "core/volume/actor/OwnersTableGrowth.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/platform/dispatch/HeldWork.h"
namespace quorrel {
namespace {

HardlinkID file(std::uint64_t inode) { return {1, inode}; }

// A registry on device 1 whose table holds 12 owners (16 slots), `owners` of them registered.
FileIdentityRegistry registryWithOwners(std::uint64_t owners) {
  FileIdentityRegistry registry(FilesystemIdentityDomain{1}, {});
  registry.reserveRetained(11);
  for (std::uint64_t inode = 1; inode <= owners; ++inode) {
    EXPECT_TRUE(registry.registerFirstOwner(file(inode), FileIdentityRegistry::PathReference::localDirectory(
                                                             2, NodeName("f" + std::to_string(inode))),
                                            true));
  }
  return registry;
}

TEST(OwnersTableGrowthTest, TheNextTableIsMadeOnTheWorkerAndTakenOnlyOnceReadyAndNeeded) {
  HeldWork worker;
  OwnersTableGrowth growth(worker);
  FileIdentityRegistry registry = registryWithOwners(10);

  growth.expect(registry, 8);  // room to spare: nothing asked
  EXPECT_TRUE(worker.tasks.empty());
  growth.expect(registry, 10);  // within a quarter of the 12 it holds: the next table is asked for
  ASSERT_EQ(worker.tasks.size(), 1u);
  ASSERT_TRUE(growth.hasPendingTable());

  growth.expect(registry, 11);  // near the limit, but the table is not made yet: nothing waits
  EXPECT_NE(registry.retainedRoomSlotCount(13), 0u);
  worker.runAll();
  EXPECT_NE(registry.retainedRoomSlotCount(13), 0u) << "made, but taken by the registry's own thread";

  growth.expect(registry, 11);
  EXPECT_FALSE(growth.hasPendingTable());
  EXPECT_EQ(registry.retainedRoomSlotCount(23), 0u);
  EXPECT_EQ(registry.retainedOwnerCount(), 10u);
  for (std::uint64_t inode = 1; inode <= 10; ++inode) {
    const auto owner = registry.ownerSlot(file(inode));
    ASSERT_TRUE(owner && owner->retained) << inode;
    EXPECT_EQ(*owner->retained,
              FileIdentityRegistry::PathReference::localDirectory(2, NodeName("f" + std::to_string(inode))));
  }
  EXPECT_EQ(worker.tasks.size(), 1u) << "the old table is freed on the worker";
  worker.runAll();
}

TEST(OwnersTableGrowthTest, ACountPastTheLimitWithNothingMadeGrowsTheTableAtOnce) {
  HeldWork worker;
  OwnersTableGrowth growth(worker);
  FileIdentityRegistry registry = registryWithOwners(3);

  growth.expect(registry, 100);
  EXPECT_EQ(registry.retainedRoomSlotCount(100), 0u);
  EXPECT_TRUE(worker.tasks.empty());
  EXPECT_FALSE(growth.hasPendingTable());
}

TEST(OwnersTableGrowthTest, ATableTheRegistryOutgrewOrNoLongerWantsIsOnlyFreed) {
  HeldWork worker;
  OwnersTableGrowth growth(worker);
  FileIdentityRegistry registry = registryWithOwners(10);
  growth.expect(registry, 10);
  registry.reserveRetained(40);  // records outran the walkers' count and grew the table in place
  worker.runAll();
  growth.expect(registry, 43);
  EXPECT_FALSE(growth.hasPendingTable());
  EXPECT_EQ(registry.retainedRoomSlotCount(40), 0u);
  EXPECT_EQ(worker.tasks.size(), 1u) << "the smaller table made on the worker goes back there to be freed";
  worker.runAll();

  growth.expect(registry, 45);  // asks for the next one
  ASSERT_TRUE(growth.hasPendingTable());
  growth.end();
  EXPECT_FALSE(growth.hasPendingTable());
  worker.runAll();
  EXPECT_NE(registry.retainedRoomSlotCount(60), 0u) << "a table made after the end is not taken";
}

}  // namespace
}  // namespace quorrel
