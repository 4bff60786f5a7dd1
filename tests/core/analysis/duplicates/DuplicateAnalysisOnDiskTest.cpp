/*
 * Runs the duplicate analysis with its real readers on files written to a temporary directory. One
 * test plants copies, hard links and near-copies, turns the directory into an index snapshot and
 * expects exactly the planted groups, with equal results on one and on four threads. The other
 * clones a file with shared extents and checks that the physical figure reports no space to gain.
 * Where the file system cannot share extents, that second test is skipped.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/analysis/duplicates/DuplicateAnalysisCalculator.h"
#include "core/analysis/duplicates/LocalDuplicateContentReader.h"
#include "core/analysis/duplicates/LocalDuplicateExtentReader.h"
#include "core/analysis/duplicates/LocalDuplicateFileMetadataReader.h"
#include "tests/core/analysis/AnalysisTestSupport.h"
#include "tests/core/analysis/duplicates/DuplicateTestSupport.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using testing::TemporaryDirectory;
using PathGroups = std::set<std::set<std::string>>;

// The index snapshot of a directory on disk, as a scan would have built it.
IndexNode snapshotOfDisk(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  // Tested before is_directory, which follows links: a link to a directory would otherwise be
  // walked as if it were one, and a link to a parent would recurse without end.
  if (std::filesystem::is_symlink(path)) {
    return testing::symlinkNode(name);
  }
  if (!std::filesystem::is_directory(path)) {
    return testing::indexFileNode(name, static_cast<std::int64_t>(std::filesystem::file_size(path)));
  }
  IndexNode directory = testing::directoryNode(name);
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    directory.addChild(snapshotOfDisk(entry.path()));
  }
  return directory;
}

std::string randomBytes(std::mt19937_64& random, std::size_t size) {
  std::string bytes(size, '\0');
  for (char& byte : bytes) {
    byte = static_cast<char>(random());
  }
  return bytes;
}

// Filled through a reference by a function returning void, because the ASSERT macros used there
// cannot return from a function that yields a value.
struct PlantedTree {
  TemporaryDirectory directory;
  PathGroups duplicates;  // every path of every planted group
};

// 12 folders of unique random files of one size, with copies planted across folders, hard links,
// and pairs of larger files that differ in only their last or one middle byte.
void plantTree(PlantedTree& tree) {
  std::mt19937_64 random(28);
  const std::string& root = tree.directory.path();
  std::vector<std::string> originals;
  for (int folder = 0; folder < 12; ++folder) {
    testing::makeDirectory(root + fmt::format("/d{:02}", folder));
    for (int file = 0; file < 20; ++file) {
      // All 240 originals have the same size, so size alone rules none of them out and their
      // content has to be read.
      originals.push_back(tree.directory.writeFile(fmt::format("d{:02}/f{:02}", folder, file), randomBytes(random, 3'000)));
    }
  }
  for (int copy = 0; copy < 24; ++copy) {  // every tenth original gets one or two copies
    // copy / 2 * 10 picks the originals 0, 0, 10, 10 and so on up to 110, 110, so both copies of
    // an original follow each other.
    const std::string& original = originals[static_cast<std::size_t>(copy / 2 * 10)];
    std::set<std::string> group{original};
    for (const auto& member : tree.duplicates) {
      if (member.contains(original)) {
        group = member;
      }
    }
    // Elements of a set cannot be changed in place, so the group is taken out, extended and put
    // back. For the first copy of an original the group is not there yet, and erase does nothing.
    tree.duplicates.erase(group);
    // The two copies of one original go to different folders: copies 0 and 1 land in d00 and d05.
    const std::string path = root + fmt::format("/d{:02}/copy-{:02}", (copy * 5) % 12, copy);
    std::filesystem::copy_file(original, path);
    group.insert(path);
    tree.duplicates.insert(group);
  }
  // A hard link adds a path to a group, never a group of its own.
  std::set<std::string> linked = *tree.duplicates.begin();
  tree.duplicates.erase(linked);
  const std::string link = root + "/d11/link";
  ASSERT_EQ(::link(linked.begin()->c_str(), link.c_str()), 0);
  linked.insert(link);
  tree.duplicates.insert(linked);
  // Original 7 has no copy. Its two paths name one file, so no group may be reported for it.
  ASSERT_EQ(::link(originals[7].c_str(), (root + "/d03/lonely-link").c_str()), 0);

  const std::string large = randomBytes(random, 200'000);
  // Flipping one bit at index 199999 is caught by the sample at the end of the file; at index
  // 100000 it lies outside both samples, so only the comparison of the middle blocks can find it.
  for (const auto& [where, changed] : {std::pair{"last", large.size() - 1}, std::pair{"middle", large.size() / 2}}) {
    std::string variant = large;
    variant[changed] = static_cast<char>(variant[changed] ^ 1);
    tree.directory.writeFile(fmt::format("d00/large-{}-a", where), large);
    tree.directory.writeFile(fmt::format("d00/large-{}-b", where), variant);
  }
  // Both "-a" files hold the unchanged content and form one group of three with the copy. The "-b"
  // files are in no expected group.
  tree.duplicates.insert(
      {tree.directory.writeFile("d05/large-copy", large), root + "/d00/large-last-a", root + "/d00/large-middle-a"});
}

// Sets drop the order of groups and objects, so the comparison with the planted groups depends on
// membership alone.
PathGroups groupsOf(const DuplicateAnalysisResult& result) {
  PathGroups groups;
  for (const VerifiedDuplicateGroup& group : result.groups) {
    std::set<std::string> paths;
    for (const DuplicateCandidateObject& object : group.objects) {
      paths.insert(object.paths.begin(), object.paths.end());
    }
    groups.insert(paths);
  }
  return groups;
}

// A 3,000-byte file fits in one sample, while the 200,000-byte files need both samples and the
// middle blocks. A full block is twice the read buffer, so it cannot be read in one go.
DuplicateAnalysisConfiguration smallSamples() {
  DuplicateAnalysisConfiguration configuration;
  configuration.sampleBytes = 4'096;
  configuration.verificationBlockBytes = 16'384;
  configuration.readBufferBytes = 8'192;
  return configuration;
}

TEST(DuplicateAnalysisOnDisk, FindsThePlantedCopiesExactlyOnEveryNumberOfThreads) {
  PlantedTree tree;
  plantTree(tree);
  const IndexNode snapshot = snapshotOfDisk(tree.directory.path());
  BlockingWorkExecutor executor(4);
  std::optional<DuplicateAnalysisResult> firstResult;
  for (const std::size_t threads : {1, 4}) {
    const LocalDuplicateFileMetadataReader metadata;
    const LocalDuplicateContentReader content;
    const LocalDuplicateExtentReader extents;
    const auto result = DuplicateAnalysisCalculator::analyzeRoot(
        snapshot, tree.directory.path(), smallSamples(), {metadata, content, extents}, nullptr, testing::kRunning,
        DuplicateDigestWorkers(executor, threads));
    ASSERT_TRUE(result.has_value()) << threads;
    EXPECT_EQ(groupsOf(*result), tree.duplicates) << threads;
    EXPECT_EQ(result->groups.front().logicalBytesPerObject, 200'000) << "the largest reclaim ranks first";
    EXPECT_EQ(result->coverage.issues, std::vector<DuplicateAnalysisIssue>{}) << threads;
    // Compares the whole result, order and identifiers included, where groupsOf would hide a
    // difference in order.
    if (firstResult) {
      EXPECT_EQ(*result, *firstResult) << "the same result, in the same order, on " << threads << " threads";
    }
    firstResult = *result;
  }
}

// Runs `cp --reflink=always` (no shell); false where the file system cannot share extents.
bool reflinkCopy(const std::string& from, const std::string& to) {
  const pid_t child = fork();
  if (child == 0) {
    // execlp returns only on failure. The cast is needed because the end of a variadic argument
    // list must be a null of pointer type.
    execlp("cp", "cp", "--reflink=always", from.c_str(), to.c_str(), static_cast<char*>(nullptr));
    // _exit leaves the child without running the exit handlers or flushing the output buffers it
    // inherited from the test process.
    _exit(127);
  }
  int status = 0;
  // child > 0 is tested first: after a failed fork the value is -1, and waitpid(-1) would wait for
  // any child.
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(DuplicateAnalysisOnDisk, ReportsThatReflinkedCopiesFreeNothing) {
  TemporaryDirectory directory;
  std::mt19937_64 random(5);
  const std::string original = directory.writeFile("original", randomBytes(random, 256 * 1024));
  if (!reflinkCopy(original, directory / "clone")) {
    GTEST_SKIP() << "this file system cannot share extents (reflinks)";
  }
  // Flushes the original to disk, because a file system that delays allocation may not have
  // assigned its extents yet when they are queried.
  fsync(FileDescriptor(open(original.c_str(), O_RDONLY | O_CLOEXEC)).get());
  const LocalDuplicateFileMetadataReader metadata;
  const LocalDuplicateContentReader content;
  const LocalDuplicateExtentReader extents;
  const auto result =
      DuplicateAnalysisCalculator::analyzeRoot(snapshotOfDisk(directory.path()), directory.path(),
                                               DuplicateAnalysisConfiguration{}, {metadata, content, extents}, nullptr,
                                               testing::kRunning);
  ASSERT_TRUE(result.has_value());
  ASSERT_EQ(result->groups.size(), 1U);
  const VerifiedDuplicateGroup& group = result->groups.front();
  // With two copies of equal allocation, leaving out the smallest keeps one of them, so the bound
  // alone would promise a full file's worth of space. The extents below show that all of it is
  // shared and nothing would be freed.
  EXPECT_EQ(group.allocatedBytesUpperBound, group.objects[0].allocatedBytes);
  ASSERT_TRUE(group.physicalAllocation.has_value());
  EXPECT_EQ(group.physicalAllocation->sharedBytesWithinGroup, group.objects[0].allocatedBytes);
  EXPECT_EQ(group.physicalAllocation->distinctDuplicateBytes, 0);
}

}  // namespace
}  // namespace quorrel
