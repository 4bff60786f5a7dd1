/*
 * Checks the metadata reader and the verified opening of files against a real directory tree with
 * links, a fifo and a file outside the root. An observation taken first, by path alone or beneath
 * a root, is later handed to the opening, which must refuse once the file at that path no longer
 * matches it. Tests therefore observe, then alter the tree, then try to open. Block clamping and
 * the residency rule are checked apart from the tree, with handmade stat records and a fixed
 * residency source.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "core/analysis/duplicates/DuplicateFileOpening.h"
#include "core/analysis/duplicates/LocalDuplicateFileMetadataReader.h"
#include "platform/fs/FileStat.h"
#include "tests/core/analysis/duplicates/DuplicateTestSupport.h"
#include "tests/platform/fs/OpenDescriptors.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using testing::observe;
using testing::openDescriptorCount;
using testing::TemporaryDirectory;

using testing::kLargest;

// root/dir/file, root/dir/link -> file, root/linked-dir -> dir, and outside/file beside the root.
// Changes the file's mode until its change time differs from `observed` (the kernel's file clock
// ticks in milliseconds); content and modification time stay as they are.
void moveChangeTimeOnly(const std::string& path, const DuplicateFileTimestamp& observed) {
  // Each chmod updates the change time, but a tick that has not advanced yet gives the same value
  // again. With 5 ms between attempts, the loop gives up after about a second.
  for (int attempt = 0; attempt < 200; ++attempt) {
    ASSERT_EQ(chmod(path.c_str(), attempt % 2 == 0 ? 0600 : 0644), 0);
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    if (DuplicateFileTimestamp{status.st_ctim.tv_sec, status.st_ctim.tv_nsec} != observed) {
      return;
    }
    usleep(5'000);
  }
  FAIL() << "the change time never moved";
}

// Builds a fresh tree for each test. Both regular files hold the same seven bytes, so content and
// size can't tell the one inside the root from the one outside.
class DuplicateFileReadersTest : public ::testing::Test {
 protected:
  DuplicateFileReadersTest() {
    root = directory / "root";
    // mkdir creates one level at a time, so the root has to exist before its dir.
    mkdir(root.c_str(), 0755);
    mkdir((root + "/dir").c_str(), 0755);
    mkdir((directory / "outside").c_str(), 0755);
    file = directory.writeFile("root/dir/file", "content");
    outside = directory.writeFile("outside/file", "content");
    // Link targets are relative and resolve from the folder that holds the link, so they stay
    // valid wherever the temporary directory lies.
    symlink("file", (root + "/dir/link").c_str());
    symlink("dir", (root + "/linked-dir").c_str());
  }

  TemporaryDirectory directory;
  std::string root;
  std::string file;
  std::string outside;
  LocalDuplicateFileMetadataReader reader;
};

TEST_F(DuplicateFileReadersTest, OpensOnlyRegularFilesStrictlyBelowTheRootWithoutFollowingLinks) {
  const struct {
    std::string path;
    // Empty when the open is expected to succeed. Dot components are accepted as long as the path
    // ends up below the root, whereas a link is refused even if its target lies inside it. The
    // root itself is reported as not a regular file, with or without a trailing slash.
    std::optional<DuplicateFileReaderError> error;
  } cases[] = {
      {file, std::nullopt},
      {root + "/dir/../dir/./file", std::nullopt},
      {root + "/dir/link", DuplicateFileReaderError::metadataUnavailable},
      {root + "/linked-dir/file", DuplicateFileReaderError::metadataUnavailable},
      {outside, DuplicateFileReaderError::metadataUnavailable},
      {root + "/../outside/file", DuplicateFileReaderError::metadataUnavailable},
      {root + "/dir/missing", DuplicateFileReaderError::metadataUnavailable},
      {root, DuplicateFileReaderError::notRegularFile},
      {root + "/", DuplicateFileReaderError::notRegularFile},
      {root + "/dir", DuplicateFileReaderError::notRegularFile},
  };
  // Taken before the loop and compared after it, so that a descriptor left open by a success or by
  // a refusal shows up in the count.
  const std::size_t descriptorsBefore = openDescriptorCount(directory.path());
  for (const auto& test : cases) {
    SCOPED_TRACE(test.path);
    const auto observation = reader.metadataOfOpenFile(test.path, root);
    if (test.error) {
      ASSERT_FALSE(observation.has_value());
      EXPECT_EQ(observation.error(), *test.error) << rawValue(observation.error());
      continue;
    }
    ASSERT_TRUE(observation.has_value()) << rawValue(observation.error());
    EXPECT_EQ(observation->path, test.path);  // as passed, not standardised
    EXPECT_EQ(observation->accessRootPath, root);
    EXPECT_EQ(observation->logicalBytes, 7);
  }
  EXPECT_EQ(openDescriptorCount(directory.path()), descriptorsBefore);
}

TEST_F(DuplicateFileReadersTest, ResolvesLinksInTheRootItselfButNotBelowIt) {
  const std::string linkedRoot = directory / "linked-root";
  ASSERT_EQ(symlink("root", linkedRoot.c_str()), 0);
  const auto observation = reader.metadataOfOpenFile(linkedRoot + "/dir/file", linkedRoot);
  ASSERT_TRUE(observation.has_value());
  // The identity is compared with one observed through the real path, which shows that the linked
  // root led to the same file.
  EXPECT_EQ(observation->identity, observe(file).identity);
  EXPECT_EQ(reader.metadataOfOpenFile(linkedRoot + "/dir/link", linkedRoot).error(),
            DuplicateFileReaderError::metadataUnavailable);
}

TEST_F(DuplicateFileReadersTest, ExaminesALinkItselfButReportsTheDeviceOfItsTarget) {
  // The same link gives metadataUnavailable when opened beneath the root, but here it is examined
  // without being opened, so its type is what gets reported.
  EXPECT_EQ(reader.metadata(root + "/dir/link").error(), DuplicateFileReaderError::notRegularFile);
  EXPECT_EQ(reader.metadata(root + "/dir").error(), DuplicateFileReaderError::notRegularFile);
  EXPECT_EQ(reader.metadata(root + "/missing").error(), DuplicateFileReaderError::metadataUnavailable);

  struct stat target {};
  // stat follows the link's target, where lstat would describe the link.
  ASSERT_EQ(stat(file.c_str(), &target), 0);
  EXPECT_EQ(reader.deviceID(root + "/dir/link"), target.st_dev);
  EXPECT_EQ(reader.deviceID(root + "/missing").error(), DuplicateFileReaderError::metadataUnavailable);
}

TEST_F(DuplicateFileReadersTest, ObservesEveryFieldFromTheStatRecord) {
  struct stat status {};
  // Read independently of the reader, so the expected values come from the kernel and not from the
  // code under test.
  ASSERT_EQ(lstat(file.c_str(), &status), 0);
  const auto observation = reader.metadata(file);
  ASSERT_TRUE(observation.has_value());
  // st_blocks counts units of 512 bytes whatever the file system's block size, hence the
  // multiplication.
  const DuplicatePathObservation expected{file,
                                          {status.st_dev, status.st_ino},
                                          7,
                                          status.st_blocks * 512,
                                          1,
                                          {status.st_mtim.tv_sec, status.st_mtim.tv_nsec},
                                          {status.st_ctim.tv_sec, status.st_ctim.tv_nsec},
                                          DuplicateFileResidency::resident,
                                          std::nullopt};
  EXPECT_EQ(*observation, expected);
  // The device number is the one the scanner stores for the same file.
  EXPECT_EQ(observation->identity.deviceID, statPath(file)->device);
}

TEST(DuplicatePathObservationFromStat, ClampsAllocatedBlocksAndRefusesWhatIsNotAFile) {
  // A negative count becomes 0. 2^54 blocks of 512 bytes make 2^63, one more than Int64 holds, so
  // the result is held at the largest value; one block fewer gives 2^63 - 512, which still fits
  // and must come out exact.
  const struct {
    blkcnt_t blocks;
    std::int64_t allocated;
  } blocks[] = {{-1, 0},
                {0, 0},
                {8, 4096},
                {(blkcnt_t{1} << 54) - 1, ((std::int64_t{1} << 54) - 1) * 512},
                {blkcnt_t{1} << 54, kLargest}};
  for (const auto& test : blocks) {
    struct stat status {};
    status.st_mode = S_IFREG | 0644;
    status.st_blocks = test.blocks;
    const auto observation =
        DuplicatePathObservation::fromStat("/f", status, std::nullopt, systemDuplicateResidencySource());
    ASSERT_TRUE(observation.has_value());
    EXPECT_EQ(observation->allocatedBytes, test.allocated) << test.blocks;
  }

  struct stat negative {};
  // The type has to be regular here, or the record could be refused for its type before its size
  // matters. Unlike a negative block count, a negative size is an error and isn't clamped.
  negative.st_mode = S_IFREG;
  negative.st_size = -1;
  EXPECT_EQ(DuplicatePathObservation::fromStat("/f", negative, std::nullopt, systemDuplicateResidencySource()).error(),
            DuplicateFileReaderError::invalidLogicalSize);
  for (const mode_t type : {S_IFDIR, S_IFLNK, S_IFIFO, S_IFSOCK, S_IFCHR}) {
    struct stat other {};
    other.st_mode = type;
    EXPECT_EQ(DuplicatePathObservation::fromStat("/f", other, std::nullopt, systemDuplicateResidencySource()).error(),
              DuplicateFileReaderError::notRegularFile);
  }
}

// A residency source that answers what the test says.
class FixedResidency final : public DuplicateResidencySource {
 public:
  FixedResidency(bool dataless, std::expected<CloudResidencyValues, CloudResidencyUnavailable> values)
      : dataless_(dataless), values_(std::move(values)) {}
  // Ignores the path and the stat record, so in the table below the path matters only through the
  // folder rule.
  bool isDataless(const std::string&, const struct stat&) const override { return dataless_; }
  std::expected<CloudResidencyValues, CloudResidencyUnavailable> values(const std::string&) const override {
    return values_;
  }

 private:
  bool dataless_;
  std::expected<CloudResidencyValues, CloudResidencyUnavailable> values_;
};

TEST(DuplicateFileResidencyRule, DecidesInTheRuleOrder) {
  using enum DuplicateFileResidency;
  using Status = CloudDownloadingStatus;
  const std::unexpected<CloudResidencyUnavailable> unreadable(CloudResidencyUnavailable{"no values"});
  const std::string cloud = "/home/u/Library/CloudStorage/Drive/f";
  // The order shows where two rules disagree. The dataless flag wins over everything, even a
  // status of current. Without readable values the path decides: unknown under the cloud folder,
  // resident elsewhere. With values, a first value of false or none means resident even in the
  // cloud folder and with a notDownloaded status. Otherwise the status decides: current is
  // resident, downloaded and notDownloaded are offline, and none is unknown.
  const struct {
    std::string path;
    bool dataless;
    std::expected<CloudResidencyValues, CloudResidencyUnavailable> values;
    DuplicateFileResidency expected;
  } cases[] = {
      {"/home/u/f", true, CloudResidencyValues{true, Status::current}, offline},
      {"/home/u/f", false, unreadable, resident},
      {cloud, false, unreadable, unknown},
      {cloud, true, unreadable, offline},
      {"/home/u/f", false, CloudResidencyValues{true, Status::current}, resident},
      {"/home/u/f", false, CloudResidencyValues{true, Status::downloaded}, offline},
      {"/home/u/f", false, CloudResidencyValues{true, Status::notDownloaded}, offline},
      {"/home/u/f", false, CloudResidencyValues{true, std::nullopt}, unknown},
      {cloud, false, CloudResidencyValues{false, std::nullopt}, resident},
      {cloud, false, CloudResidencyValues{std::nullopt, Status::notDownloaded}, resident},
  };
  for (const auto& test : cases) {
    const FixedResidency source(test.dataless, test.values);
    EXPECT_EQ(duplicateFileResidency(test.path, {}, source), test.expected)
        << test.path << " dataless " << test.dataless;
  }
  // Linux: no dataless flag and no values, so only the folder rule decides.
  EXPECT_EQ(duplicateFileResidency("/home/u/f", {}, systemDuplicateResidencySource()), resident);
  EXPECT_EQ(duplicateFileResidency(cloud, {}, systemDuplicateResidencySource()), unknown);
}

TEST_F(DuplicateFileReadersTest, VerifiedDescriptorOpensOnlyTheObservedVersion) {
  // The two observations differ in carrying a root or not, and each must be taken before the
  // change time moves. The opens that succeed first prove that the later refusals come from the
  // change alone.
  const DuplicatePathObservation byPath = observe(file);
  const DuplicatePathObservation beneathRoot = observe(file, root);
  ASSERT_TRUE(openVerifiedDuplicateDescriptor(byPath).has_value());
  ASSERT_TRUE(openVerifiedDuplicateDescriptor(beneathRoot).has_value());

  const std::size_t descriptorsBefore = openDescriptorCount(directory.path());
  // Path, inode, size and content stay the same, so a refusal can only come from comparing the
  // change time.
  moveChangeTimeOnly(file, byPath.changeTime);
  EXPECT_EQ(openVerifiedDuplicateDescriptor(byPath).error(), DuplicateFileReaderError::metadataUnavailable);
  EXPECT_EQ(openVerifiedDuplicateDescriptor(beneathRoot).error(), DuplicateFileReaderError::metadataUnavailable);
  EXPECT_EQ(openDescriptorCount(directory.path()), descriptorsBefore);
}

TEST_F(DuplicateFileReadersTest, VerifiedDescriptorRefusesAFileReplacedOrTurnedIntoALink) {
  const DuplicatePathObservation observed = observe(file, root);
  // The replacement has the same content and size, and after the rename the same path, but it is a
  // different inode.
  const std::string replacement = directory.writeFile("root/dir/replacement", "content");
  ASSERT_EQ(rename(replacement.c_str(), file.c_str()), 0);
  EXPECT_EQ(openVerifiedDuplicateDescriptor(observed).error(), DuplicateFileReaderError::metadataUnavailable);

  // A link put in the file's place is never followed, even to the observed file.
  const DuplicatePathObservation current = observe(file, root);
  // The file moves out of the root but remains the observed inode, so following the link would
  // reach a file with the matching identity.
  const std::string moved = directory / "moved";
  ASSERT_EQ(rename(file.c_str(), moved.c_str()), 0);
  ASSERT_EQ(symlink(moved.c_str(), file.c_str()), 0);
  EXPECT_EQ(openVerifiedDuplicateDescriptor(current).error(), DuplicateFileReaderError::metadataUnavailable);
  // Without a root the path is opened directly, and the link has to be refused there too.
  DuplicatePathObservation byPath = current;
  byPath.accessRootPath.reset();
  EXPECT_EQ(openVerifiedDuplicateDescriptor(byPath).error(), DuplicateFileReaderError::metadataUnavailable);
}

TEST_F(DuplicateFileReadersTest, AFifoInAFilesPlaceNeitherBlocksNorOpens) {
  const std::string fifo = root + "/dir/fifo";
  // Nothing ever opens the writing end, so an ordinary blocking open for reading would hang this
  // test instead of failing it.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  // The observation comes from the regular file and only its path is changed, standing for a fifo
  // that took the file's place after it was observed.
  DuplicatePathObservation observation = observe(file, root);
  observation.path = fifo;
  EXPECT_EQ(openVerifiedDuplicateDescriptor(observation).error(), DuplicateFileReaderError::metadataUnavailable);
  // Without an earlier observation to contradict, the reader names the wrong type; the verified
  // opening reports metadataUnavailable for the same fifo.
  EXPECT_EQ(reader.metadataOfOpenFile(fifo, root).error(), DuplicateFileReaderError::notRegularFile);
  observation.accessRootPath.reset();
  EXPECT_EQ(openVerifiedDuplicateDescriptor(observation).error(), DuplicateFileReaderError::metadataUnavailable);
}

}  // namespace
}  // namespace quorrel
