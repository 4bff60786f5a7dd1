/*
 * Runs the extent reader against real files and checks the physical ranges it reports, the errors
 * it returns and the descriptors it leaves open. A test writes a file, captures its state with
 * observe, and passes that observation and a cancellation callback to extents, which yields a list
 * or a typed error. The observation has to follow the last write, since a file changed afterwards
 * is refused. Tests that need an extent map probe the temporary folder first and skip without one.
 * The block rounding is checked separately on plain numbers.
 */
#include "core/analysis/duplicates/LocalDuplicateExtentReader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <limits>
#include <numeric>
#include <string>

#include "tests/core/analysis/duplicates/DuplicateTestSupport.h"
#include "tests/platform/fs/OpenDescriptors.h"
#include "tests/platform/fs/SparseFile.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using testing::observe;
using testing::openDescriptorCount;
using testing::TemporaryDirectory;
using testing::touchLater;
using testing::writeSparseFile;

using testing::kLargest;
constexpr std::int64_t kMiB = 1 << 20;
using testing::kRunning;

std::int64_t totalLength(const std::vector<DuplicatePhysicalExtent>& extents) {
  // The start value sets the type of the running sum, so a plain 0 would add up the lengths in
  // int.
  return std::accumulate(extents.begin(), extents.end(), std::int64_t{0},
                         [](std::int64_t sum, const DuplicatePhysicalExtent& extent) { return sum + extent.length; });
}

std::int64_t blockSizeOf(const std::string& path) {
  struct statfs status {};
  return statfs(path.c_str(), &status) == 0 ? static_cast<std::int64_t>(status.f_frsize) : 0;
}

// The temporary folder's extents, or a skip where its file system keeps no extent map.
std::vector<DuplicatePhysicalExtent> extentsOrSkip(const DuplicatePathObservation& observation) {
  const auto extents = LocalDuplicateExtentReader().extents(observation, kRunning);
  if (!extents) {
    // ADD_FAILURE records the error and lets the function go on to return an empty list; a fatal
    // ASSERT would not compile in a function that returns a value.
    ADD_FAILURE() << "extents of " << observation.path << ": " << rawValue(extents.error());
    return {};
  }
  return *extents;
}

bool temporaryFolderHasExtentMap() {
  TemporaryDirectory directory;
  const std::string probe = directory / "probe";
  writeSparseFile(probe, 4096, 0, 4096);
  // Any error counts as having no map, so the probe is a fully written 4096-byte file that gives
  // the reader something to report.
  return LocalDuplicateExtentReader().extents(observe(probe), kRunning).has_value();
}

TEST(LocalDuplicateExtentReader, ReportsOnlyTheDataRegionOfASparseFile) {
  if (!temporaryFolderHasExtentMap()) {
    GTEST_SKIP() << "the temporary folder's file system keeps no extent map";
  }
  TemporaryDirectory directory;
  const std::string path = directory / "sparse";
  writeSparseFile(path, 3 * kMiB, kMiB, 8192);
  const DuplicatePathObservation observation = observe(path);
  const std::int64_t block = blockSizeOf(path);

  const auto extents = extentsOrSkip(observation);
  // Stops on an empty list, for which the loop below would check nothing.
  ASSERT_FALSE(extents.empty());
  for (const auto& extent : extents) {
    EXPECT_EQ(extent.deviceID, observation.identity.deviceID);
    EXPECT_EQ(extent.physicalOffset % block, 0);
    EXPECT_EQ(extent.length % block, 0);
  }
  // The 8192 bytes written at 1 MiB are all that may be reported of the 3 MiB file; the holes on
  // both sides add nothing.
  EXPECT_EQ(totalLength(extents), 8192);
  EXPECT_EQ(totalLength(extents), observation.allocatedBytes);
}

TEST(LocalDuplicateExtentReader, CoversAWholeFileWithItsAllocation) {
  if (!temporaryFolderHasExtentMap()) {
    GTEST_SKIP() << "the temporary folder's file system keeps no extent map";
  }
  TemporaryDirectory directory;
  const std::string path = directory / "whole";
  // The 20490 bytes end 10 bytes into a sixth 4096-byte block. With blocks of that size the
  // extents must add up to the allocated 24576, not to the logical size.
  writeSparseFile(path, 5 * 4096 + 10, 0, 5 * 4096 + 10);
  const DuplicatePathObservation observation = observe(path);
  EXPECT_EQ(totalLength(extentsOrSkip(observation)), observation.allocatedBytes);
}

TEST(LocalDuplicateExtentReader, AnswersEmptyFilesWithoutMapping) {
  DuplicatePathObservation unallocated;  // not even opened: the path does not exist
  unallocated.path = "/nonexistent/quorrel/file";
  unallocated.logicalBytes = 100;
  EXPECT_EQ(LocalDuplicateExtentReader().extents(unallocated, kRunning), std::vector<DuplicatePhysicalExtent>{});

  TemporaryDirectory directory;
  const std::string path = directory.writeFile("empty");
  // Space kept beyond the end of an empty file: allocated, yet no data to map.
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  // FALLOC_FL_KEEP_SIZE reserves the space but leaves the file size at 0, which gives the
  // observation allocated bytes without logical ones.
  const bool preallocated = fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, 4096) == 0;
  close(fd);
  DuplicatePathObservation observation = observe(path);
  if (!preallocated) {
    observation.allocatedBytes = 4096;  // the file system cannot preallocate; the rule is the same
  }
  EXPECT_EQ(LocalDuplicateExtentReader().extents(observation, kRunning), std::vector<DuplicatePhysicalExtent>{});
}

TEST(LocalDuplicateExtentReader, FailsTypedAndClosesForUnsupportedOrChangedFiles) {
  TemporaryDirectory directory;
  const std::string changed = directory.writeFile("changed", std::string(10'000, 'c'));
  const DuplicatePathObservation changedSeen = observe(changed);
  // Must come after observe, so that the observation describes a state the file no longer has.
  touchLater(changed);

  std::optional<DuplicatePathObservation> onTmpfs;
  struct statfs shared {};
  // mkstemp overwrites the X characters in place, so this string must be mutable and afterwards
  // holds the real path for the later checks and unlink.
  std::string tmpfsPath = "/dev/shm/quorrel-XXXXXX";
  if (statfs("/dev/shm", &shared) == 0 && shared.f_type == TMPFS_MAGIC) {
    const int fd = mkstemp(tmpfsPath.data());
    ASSERT_EQ(write(fd, "data", 4), 4);
    close(fd);
    onTmpfs = observe(tmpfsPath);
  }

  const auto descriptorsHeld = [&] { return openDescriptorCount(directory.path()) + openDescriptorCount(tmpfsPath); };
  const std::size_t descriptorsBefore = descriptorsHeld();
  const LocalDuplicateExtentReader reader;
  EXPECT_EQ(reader.extents(changedSeen, kRunning), std::unexpected(DuplicateFileReaderError::metadataUnavailable));
  // The same outdated observation now gives cancelled, so a callback that is true from the start
  // takes precedence over the metadata error.
  EXPECT_EQ(reader.extents(changedSeen, [] { return true; }), std::unexpected(DuplicateFileReaderError::cancelled));
  if (onTmpfs) {
    EXPECT_EQ(reader.extents(*onTmpfs, kRunning), std::unexpected(DuplicateFileReaderError::metadataUnavailable));
  }
  EXPECT_EQ(descriptorsHeld(), descriptorsBefore);
  if (onTmpfs) {
    // This file lies outside the TemporaryDirectory, so the test has to remove it itself.
    unlink(tmpfsPath.c_str());
  }
}

TEST(LocalDuplicateExtentReader, StopsWhenCancelledMidWalkWithNothingLeftOpen) {
  TemporaryDirectory directory;
  const std::string path = directory / "sparse";
  writeSparseFile(path, 3 * kMiB, kMiB, 8192);
  const DuplicatePathObservation observation = observe(path);
  const std::size_t descriptorsBefore = openDescriptorCount(directory.path());
  int polls = 0;
  // The first poll returns false and lets the walk begin; the second returns true. A final count
  // of 2 shows that the reader does not ask again once told to stop.
  EXPECT_EQ(LocalDuplicateExtentReader().extents(observation, [&] { return ++polls > 1; }),
            std::unexpected(DuplicateFileReaderError::cancelled));
  EXPECT_EQ(polls, 2);
  EXPECT_EQ(openDescriptorCount(directory.path()), descriptorsBefore);
}

TEST(DuplicateExtentInBlocks, WidensToWholeBlocks) {
  const struct {
    std::int64_t offset;
    std::int64_t bytes;
    std::int64_t block;
    DuplicatePhysicalExtent expected;
  } cases[] = {
      {5000, 100, 4096, {9, 4096, 4096}},
      {4096, 4096, 4096, {9, 4096, 4096}},
      {4095, 2, 4096, {9, 0, 8192}},
      {1000, 24, 512, {9, 512, 512}},
      {kLargest - 10, 100, 4096, {9, kLargest - 10 - (kLargest - 10) % 4096, (kLargest - 10) % 4096 + 10}},
      {kLargest - 10, 5, 4096, {9, kLargest - 10 - (kLargest - 10) % 4096, (kLargest - 10) % 4096 + 10}},
  };
  // Start rounds down and end rounds up: 5000 to 5100 becomes 4096 to 8192, while 4095 to 4097
  // touches two blocks and becomes 0 to 8192. Near kLargest the end is capped there instead of
  // overflowing, so the last two cases expect the same length, from the block start up to
  // kLargest.
  for (const auto& test : cases) {
    EXPECT_EQ(duplicateExtentInBlocks(9, test.offset, test.bytes, test.block), test.expected) << test.offset;
  }
}

}  // namespace
}  // namespace quorrel
