/*
 * Tests physicalMapping, which tells where a range of an open file lies on the device and for how
 * many bytes it runs on without a break. It also checks fundamentalBlockSize against fstatfs.
 * Support depends on the file system, so tests that need a certain kind skip themselves where it
 * is absent.
 */
#include "platform/fs/PhysicalMapping.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/vfs.h>

#include "platform/fs/FileDescriptor.h"
#include "platform/fs/VolumeProperties.h"
#include "tests/platform/fs/SparseFile.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using testing::TemporaryDirectory;
using testing::writeSparseFile;

using testing::kMiB;

// A sparse file with 8 KiB of data at 1 MiB, open for reading; skips where the temporary folder's
// file system keeps no extent map.
class PhysicalMappingOfSparseFile : public ::testing::Test {
 protected:
  void SetUp() override {
    path = directory / "sparse";
    writeSparseFile(path, 3 * kMiB, kMiB, 8192);
    file = FileDescriptor(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    // The probe asks about the data, since a hole would fail for a different reason. Only
    // "unsupported" skips the test; other errors are left for the test bodies to report. A skip in
    // SetUp keeps the body from running.
    const auto probe = physicalMapping(file.get(), kMiB, 8192);
    if (!probe && probe.error().code == PhysicalMappingErrorCode::unsupported) {
      GTEST_SKIP() << "the temporary folder's file system keeps no extent map";
    }
  }

  TemporaryDirectory directory;
  std::string path;
  FileDescriptor file;
};

TEST_F(PhysicalMappingOfSparseFile, MapsEachByteOfTheDataToItsDevicePosition) {
  const auto start = physicalMapping(file.get(), kMiB, 8192);
  ASSERT_TRUE(start.has_value()) << start.error().message();
  EXPECT_GE(start->deviceOffset, 0);
  EXPECT_GE(start->contiguousBytes, 1);

  // A byte further into the same extent lies that much further on the device.
  if (start->contiguousBytes > 100) {
    // The length shrinks by the same 100 bytes, so both requests end at the same place. With 8192
    // contiguous bytes at the start, 8092 must remain here.
    const auto later = physicalMapping(file.get(), kMiB + 100, 8092);
    ASSERT_TRUE(later.has_value());
    EXPECT_EQ(later->deviceOffset, start->deviceOffset + 100);
    EXPECT_EQ(later->contiguousBytes, start->contiguousBytes - 100);
  }
}

TEST_F(PhysicalMappingOfSparseFile, AHoleIsNotMapped) {
  // These 4096 bytes lie well before the data at 1 MiB.
  const auto hole = physicalMapping(file.get(), 0, 4096);
  ASSERT_FALSE(hole.has_value());
  EXPECT_EQ(hole.error().code, PhysicalMappingErrorCode::notMapped);
  EXPECT_EQ(hole.error().message(), "No stored extent holds this part of the file.");
}

TEST(PhysicalMapping, AFileSystemWithoutAnExtentMapIsUnsupported) {
  struct statfs shared {};
  // /dev/shm may be missing or be something other than tmpfs, and then the test would prove
  // nothing.
  if (statfs("/dev/shm", &shared) != 0 || shared.f_type != TMPFS_MAGIC) {
    GTEST_SKIP() << "no tmpfs at /dev/shm";
  }
  // mkstemp writes the chosen name over the X characters, so the text must be modifiable; unlink
  // then uses the result.
  std::string pattern = "/dev/shm/quorrel-XXXXXX";
  const FileDescriptor file(mkstemp(pattern.data()));
  ASSERT_TRUE(file.isOpen());
  // The file lives on through its descriptor, and with its name gone nothing stays behind if an
  // assertion fails.
  unlink(pattern.c_str());
  ASSERT_EQ(write(file.get(), "data", 4), 4);

  const auto mapping = physicalMapping(file.get(), 0, 4);
  ASSERT_FALSE(mapping.has_value());
  EXPECT_EQ(mapping.error().code, PhysicalMappingErrorCode::unsupported);
  EXPECT_EQ(mapping.error().codeText(), "unsupported");
}

TEST(PhysicalMapping, RefusesAnUnusableRequestWithoutAsking) {
  // Descriptor -1 would give EBADF if the system were asked. Getting EINVAL shows that the
  // negative position and the zero length are turned down first.
  for (const auto& [position, length] : {std::pair<std::int64_t, std::int64_t>{-1, 10}, {0, 0}}) {
    const auto mapping = physicalMapping(-1, position, length);
    ASSERT_FALSE(mapping.has_value());
    EXPECT_EQ(mapping.error().code, PhysicalMappingErrorCode::systemError);
    EXPECT_EQ(mapping.error().errorNumber, EINVAL);
  }
}

TEST(FundamentalBlockSize, IsThatOfTheFileSystemHoldingTheFile) {
  TemporaryDirectory directory;
  const std::string path = directory.writeFile("file", "x");
  const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct statfs expected {};
  ASSERT_EQ(fstatfs(file.get(), &expected), 0);
  // The expected value is f_frsize, the unit block counts are given in, not the preferred transfer
  // size f_bsize.
  EXPECT_EQ(fundamentalBlockSize(file.get(), path), static_cast<std::uint64_t>(expected.f_frsize));
  EXPECT_EQ(fundamentalBlockSize(-1, path).error().errorNumber, EBADF);
}

}  // namespace
}  // namespace quorrel
