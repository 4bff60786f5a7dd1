/*
 * Checks how a stat record becomes a size and a hardlink identity. Sizes come from the block count
 * and stop at one ceiling; the overload that takes a path must agree with the one that takes a
 * record, and hands back errno when the item is missing.
 */
#include "core/scanner/FileSizePolicy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <limits>
#include <string>

#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

TEST(FileSizePolicyTest, AllocatedSizeCountsFiveHundredTwelveBytesPerBlockUpToTheItemCeiling) {
  constexpr std::int64_t ceiling = FileSizePolicy::maximumItemSize;
  const struct {
    blkcnt_t blocks;
    std::int64_t expected;
  } cases[] = {
      {3, 1536},
      {ceiling / 512, ceiling},
      {ceiling / 512 + 1, ceiling},
      {std::int64_t{1} << 55, ceiling},  // × 512 overflows a signed 64-bit size
      {std::numeric_limits<blkcnt_t>::max(), ceiling},
      {-1, ceiling},  // the kernel's unsigned count above 2^63
  };
  for (const auto& [blocks, expected] : cases) {
    struct stat statBuffer {};
    // Only the block count is set and st_size stays 0, so the result can come from nothing else.
    // For 2^55 blocks a plain 64-bit product would be 2^64, which wraps to 0 instead of reaching
    // the ceiling.
    statBuffer.st_blocks = blocks;
    EXPECT_EQ(FileSizePolicy::allocatedSize(statBuffer), expected) << blocks;
  }
}

TEST(FileSizePolicyTest, HardlinkIdentityNeedsTwoLinks) {
  struct stat statBuffer {};
  // The top bit of 32 is set, so a device number squeezed through a signed 32-bit type would come
  // back changed.
  statBuffer.st_dev = 0x8000'0001;
  statBuffer.st_ino = 42;
  statBuffer.st_nlink = 1;
  EXPECT_EQ(FileSizePolicy::hardlinkID(statBuffer), std::nullopt);
  statBuffer.st_nlink = 2;
  EXPECT_EQ(FileSizePolicy::hardlinkID(statBuffer), (HardlinkID{0x8000'0001, 42}));
}

TEST(FileSizePolicyTest, AllocatedSizeOfPathMatchesLstatAndReportsMissingItems) {
  const testing::TemporaryDirectory directory;
  const std::string file = directory.writeFile("data", std::string(20000, 'x'));

  struct stat statBuffer {};
  ASSERT_EQ(lstat(file.c_str(), &statBuffer), 0);
  // How many blocks 20000 bytes take depends on the filesystem, so the record read by lstat is the
  // yardstick, not a fixed number.
  EXPECT_EQ(FileSizePolicy::allocatedSize(file), FileSizePolicy::allocatedSize(statBuffer));

  const auto missing = FileSizePolicy::allocatedSize(directory / "missing");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().errorNumber, ENOENT);
}

}  // namespace
}  // namespace quorrel
