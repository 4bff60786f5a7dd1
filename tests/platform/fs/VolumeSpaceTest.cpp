/*
 * Checks how block counts become byte figures, first on a table of fixed counts and then on live
 * file systems. Used is blocks minus free and capacity is used plus available, so blocks that only
 * root may fill appear in neither; counts that cannot be turned into figures give nullopt.
 */
#include "platform/fs/VolumeSpace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorrel {
namespace {

TEST(VolumeSpaceTest, CountsUsedAsDfDoesAndLeavesTheRootReserveOutOfBoth) {
  struct Case {
    std::string name;
    VolumeBlockCounts counts;  // blocks, free, available, unit
    std::optional<VolumeSpace> expected;  // capacity, used, available
  };
  constexpr std::int64_t k = 4096;
  // In the first row used is 1000 - 400 = 600 blocks and capacity 600 + 350 = 950, dropping the 50
  // reserved. Available is capped at free, or 600 + 500 would exceed the 1000 blocks there are. In
  // the last row the count itself fits in a signed 64-bit integer, but its product with 4096 does
  // not.
  const std::vector<Case> cases{
      {"ext4 with 5 % reserved", {1000, 400, 350, 4096}, VolumeSpace{950 * k, 600 * k, 350 * k}},
      {"no reserve", {1000, 400, 400, 4096}, VolumeSpace{1000 * k, 600 * k, 400 * k}},
      {"tmpfs, nearly empty", {262144, 262000, 262000, 4096}, VolumeSpace{262144 * k, 144 * k, 262000 * k}},
      {"full to an ordinary user", {1000, 50, 0, 4096}, VolumeSpace{950 * k, 950 * k, 0}},
      {"root writing into the reserve", {1000, 20, 0, 4096}, VolumeSpace{980 * k, 980 * k, 0}},
      {"more available than free is taken as free", {1000, 400, 500, 4096}, VolumeSpace{1000 * k, 600 * k, 400 * k}},
      {"a unit other than the preferred I/O size", {2000, 1000, 900, 512}, VolumeSpace{1900 * 512, 1000 * 512, 900 * 512}},
      {"no blocks at all (proc, sysfs)", {0, 0, 0, 4096}, std::nullopt},
      {"no unit", {1000, 400, 350, 0}, std::nullopt},
      {"more free than there are blocks", {1000, 1001, 1001, 4096}, std::nullopt},
      {"a size beyond a signed 64-bit count", {UINT64_MAX / 2, 1, 1, 4096}, std::nullopt},
  };
  for (const Case& tested : cases) {
    const std::optional<VolumeSpace> space = VolumeSpace::of(tested.counts);
    EXPECT_EQ(space, tested.expected) << tested.name;
    if (space) {
      EXPECT_EQ(space->capacityBytes - space->availableBytes, space->usedBytes) << tested.name;
    }
  }
}

TEST(VolumeSpaceTest, ReadsTheRunningSystemAndFindsNoSpaceOnAPseudoFileSystem) {
  const std::optional<VolumeSpace> root = readVolumeSpace("/");
  ASSERT_TRUE(root.has_value());
  EXPECT_GT(root->usedBytes, 0);
  // An existing path can still yield nullopt, as in the table's row with no blocks.
  EXPECT_EQ(readVolumeSpace("/proc"), std::nullopt);
  const auto missing = readFileSystemSpace("/no/such/path");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().code(), "not_found");
}

}  // namespace
}  // namespace quorrel
