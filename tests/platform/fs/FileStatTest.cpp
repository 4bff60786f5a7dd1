/*
 * Checks the stat records and errors from statPath and statAt, and the conversion done by
 * FileStat::fromStat. Tests with real files cover links, unusual names, open directories and
 * sparse files. The last two fill a struct stat by hand, because block counts and times that
 * extreme are hard to get from a real file.
 */
#include "platform/fs/FileStat.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <limits>

#include "platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using testing::TemporaryDirectory;

TEST(FileStat, MissingPathIsATypedNotFoundError) {
  TemporaryDirectory directory;
  const std::string missing = directory / "missing";
  const auto result = statPath(missing);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().errorNumber, ENOENT);
  EXPECT_EQ(result.error().code(), "not_found");
  EXPECT_EQ(result.error().path, missing);
  EXPECT_EQ(result.error().message(),
            "Could not read information about \u201C" + missing + "\u201D: no such file or directory.");
}

TEST(FileStat, DescribesARegularFileAsStatDoes) {
  TemporaryDirectory directory;
  const std::string file = directory.writeFile("file", "hello");
  struct stat expected {};
  ASSERT_EQ(lstat(file.c_str(), &expected), 0);

  const auto result = statPath(file);
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(result->isRegularFile());
  EXPECT_FALSE(result->isDirectory());
  EXPECT_EQ(result->size, 5U);
  // Everything a stat record holds agrees; statx may add a birth time on top.
  FileStat withoutBirthTime = *result;
  withoutBirthTime.birthTime.reset();
  EXPECT_EQ(withoutBirthTime, FileStat::fromStat(expected));
  EXPECT_EQ(result->linkCount, 1U);
}

TEST(FileStat, DanglingSymbolicLinkDescribesTheLinkUnlessFollowed) {
  TemporaryDirectory directory;
  const std::string link = directory / "link";
  // The target does not exist, so the link can be described only as long as it is not followed.
  ASSERT_EQ(symlink("nowhere", link.c_str()), 0);

  const auto own = statPath(link);
  ASSERT_TRUE(own.has_value());
  EXPECT_TRUE(own->isSymbolicLink());
  EXPECT_EQ(own->size, 7U);  // the length of the target text

  const auto followed = statPath(link, FollowLinks::yes);
  ASSERT_FALSE(followed.has_value());
  EXPECT_EQ(followed.error().code(), "not_found");
}

TEST(FileStat, NonUTF8NamesAreUsedByteForByte) {
  TemporaryDirectory directory;
  // E9 is a letter in Latin-1 but an incomplete sequence in UTF-8, so any conversion on the way to
  // the system would miss the file.
  const std::string latin1Name = "caf\xE9";
  const std::string file = directory.writeFile(latin1Name, "x");
  EXPECT_TRUE(statPath(file).has_value());

  const std::string missing = directory / "caf\xE9-gone";
  const auto error = statPath(missing).error();
  EXPECT_EQ(error.path, missing);  // the original bytes, not a re-encoding
  // Only the message, meant for reading, swaps the bad byte for U+FFFD; the path field keeps it.
  EXPECT_NE(error.message().find("caf\uFFFD-gone"), std::string::npos) << error.message();
}

TEST(FileStat, EmbeddedNulIsRejectedRatherThanTruncated) {
  TemporaryDirectory directory;
  directory.writeFile("a");
  // The explicit length 3 keeps the NUL and the "b". Cut at the NUL, the path would name the
  // existing file "a" and the call would wrongly succeed.
  const std::string withNul = directory / std::string("a\0b", 3);
  const auto result = statPath(withNul);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().errorNumber, EINVAL);
}

TEST(FileStat, StatAtWorksRelativeToAnOpenDirectoryEvenAfterItMoved) {
  TemporaryDirectory directory;
  ASSERT_EQ(mkdir((directory / "d").c_str(), 0755), 0);
  directory.writeFile("d/file", "abc");
  ASSERT_EQ(symlink("file", (directory / "d/link").c_str()), 0);
  const int fd = open((directory / "d").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // Renaming after the open makes the old path useless, so the lookups below can work only through
  // the descriptor.
  ASSERT_EQ(rename((directory / "d").c_str(), (directory / "moved").c_str()), 0);

  const auto file = statAt(fd, "file");
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->size, 3U);
  const auto link = statAt(fd, "link");
  ASSERT_TRUE(link.has_value());
  EXPECT_TRUE(link->isSymbolicLink());
  const auto missing = statAt(fd, "missing");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().code(), "not_found");
  // The error carries the name as it was passed, without the directory in front.
  EXPECT_EQ(missing.error().path, "missing");
  close(fd);
}

TEST(FileStat, SparseFileAllocatesLessThanItsSize) {
  TemporaryDirectory directory;
  const std::string file = directory.writeFile("sparse", "x");
  // Grows the file from 1 byte to 64 MiB without writing, so the added range is a hole.
  ASSERT_EQ(truncate(file.c_str(), 64 << 20), 0);

  const auto result = statPath(file);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->size, 64U << 20);
  EXPECT_GT(result->allocatedBytes, 0U);
  // The exact allocation depends on the file system, so the test sets bounds: more than nothing
  // and far below the 64 MiB size.
  EXPECT_LT(result->allocatedBytes, 1U << 20);
  EXPECT_EQ(result->allocatedBytes % 512, 0U);
}

TEST(FileStat, AllocatedBytesSaturateInsteadOfWrapping) {
  struct stat record {};
  record.st_blocks = 3;
  // st_blocks counts units of 512 bytes, whatever the file system's own block size: 3 * 512 =
  // 1536.
  EXPECT_EQ(FileStat::fromStat(record).allocatedBytes, 1536U);
  // 2^55 blocks of 512 bytes are 2^64 bytes, one more than 64 bits can hold, and would wrap to 0.
  // A negative count gives the maximum as well.
  for (const blkcnt_t blocks : {blkcnt_t{1} << 55, std::numeric_limits<blkcnt_t>::max(), blkcnt_t{-1}}) {
    record.st_blocks = blocks;
    EXPECT_EQ(FileStat::fromStat(record).allocatedBytes, std::numeric_limits<std::uint64_t>::max()) << blocks;
  }
}

TEST(FileStat, TimesBeyondTheTimestampRangeAreClamped) {
  struct stat record {};
  record.st_mode = S_IFREG | 0644;
  // Signed 64-bit nanoseconds reach about 9.2 billion seconds either side of the epoch; 20 billion
  // would overflow in the multiplication.
  record.st_mtim.tv_sec = 20'000'000'000;  // year 2603
  EXPECT_EQ(FileStat::fromStat(record).modificationTime, Timestamp::max());
  record.st_mtim.tv_sec = -20'000'000'000;
  EXPECT_EQ(FileStat::fromStat(record).modificationTime, Timestamp::min());
  record.st_mtim.tv_sec = 1'700'000'000;
  record.st_mtim.tv_nsec = 5;
  // Seconds and nanoseconds are added up: 1,700,000,000 * 10^9 + 5.
  EXPECT_EQ(FileStat::fromStat(record).modificationTime.time_since_epoch().count(), 1'700'000'000'000'000'005);
}

}  // namespace
}  // namespace quorrel
