#include "core/scanner/FileSizePolicy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

TEST(FileSizePolicyTest, AllocatedSizeCountsFiveHundredTwelveBytesPerBlock) {
  struct stat statBuffer {};
  statBuffer.st_blocks = 3;
  EXPECT_EQ(FileSizePolicy::allocatedSize(statBuffer), 1536);
  statBuffer.st_blocks = (std::int64_t{1} << 53);
  EXPECT_EQ(FileSizePolicy::allocatedSize(statBuffer), std::int64_t{1} << 62);
}

TEST(FileSizePolicyTest, HardlinkIdentityNeedsTwoLinks) {
  struct stat statBuffer {};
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
  EXPECT_EQ(FileSizePolicy::allocatedSize(file), FileSizePolicy::allocatedSize(statBuffer));

  const auto missing = FileSizePolicy::allocatedSize(directory / "missing");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().errorNumber, ENOENT);
}

}  // namespace
}  // namespace quorrel
