/*
 * Exercises nextDataRegion, which searches an open file from an offset for stored bytes. Its
 * result has two layers: an error when the search fails, otherwise an optional region that is
 * empty when no data follows. Regions are half open, so one region's end can serve as the next
 * search's start.
 */
#include "platform/fs/DataRegion.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include "platform/fs/FileDescriptor.h"
#include "tests/platform/fs/SparseFile.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using testing::TemporaryDirectory;
using testing::writeSparseFile;

using testing::kMiB;

TEST(DataRegion, FindsTheDataOfASparseFileAndNothingAfterIt) {
  TemporaryDirectory directory;
  const std::string path = directory / "sparse";
  // The data fills bytes 1048576 up to 1052672 of a 3 MiB file, which leaves a hole on both sides.
  writeSparseFile(path, 3 * kMiB, kMiB, 4096);
  const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));

  const auto first = nextDataRegion(file.get(), 0, path);
  ASSERT_TRUE(first.has_value()) << first.error().message();
  ASSERT_TRUE(first->has_value());
  // A file system that cannot tell holes reports the whole file as data; ext4, XFS and Btrfs can.
  if ((*first)->start == 0) {
    GTEST_SKIP() << "this file system reports no holes";
  }
  EXPECT_EQ(**first, (DataRegion{kMiB, kMiB + 4096}));

  const auto after = nextDataRegion(file.get(), kMiB + 4096, path);
  ASSERT_TRUE(after.has_value());
  EXPECT_FALSE(after->has_value());
}

TEST(DataRegion, AFileWithoutHolesIsOneRegionToItsEnd) {
  TemporaryDirectory directory;
  const std::string path = directory.writeFile("plain", std::string(10'000, 'y'));
  const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));

  // A start inside data is kept: asking at 100 gives 100 to 10000, not the region's beginning at
  // 0.
  const auto region = nextDataRegion(file.get(), 100, path);
  ASSERT_TRUE(region.has_value());
  EXPECT_EQ(*region, (DataRegion{100, 10'000}));
  // An offset equal to the size lies past the last byte; that is a success without a region, not
  // an error.
  EXPECT_FALSE(nextDataRegion(file.get(), 10'000, path)->has_value());
}

TEST(DataRegion, FailuresAreTypedAndNameThePath) {
  const auto closed = nextDataRegion(-1, 0, "/x/closed");
  ASSERT_FALSE(closed.has_value());
  EXPECT_EQ(closed.error().errorNumber, EBADF);
  EXPECT_EQ(closed.error().path, "/x/closed");

  TemporaryDirectory directory;
  const std::string path = directory.writeFile("plain", "abc");
  const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  const auto negative = nextDataRegion(file.get(), -1, path);
  ASSERT_FALSE(negative.has_value());
  EXPECT_EQ(negative.error().errorNumber, EINVAL);
}

}  // namespace
}  // namespace quorrel
