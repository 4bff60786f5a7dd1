// Rescans with a predecessor: what is adopted from the previous tree, what is built again, and
// why.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/index/builder/ScanBuilderTestSupport.h"
#include "core/index/builder/ScanBuilder.h"
#include "core/index/tree/ScanComponentNamePool.h"

namespace quorrel {
namespace {

using testing::atSecond;
using testing::metadataOf;
using Policy = FilesystemMetadataCapturePolicy;

// One scanned item or completion, as the scanner reports it.
struct Item {
  std::string path;
  NodeKind kind = NodeKind::file;
  std::int64_t size = 0;
  // Modification time in whole seconds; the items of the base scan all share the default of 10.
  std::int64_t second = 10;
  std::uint64_t inode = 0;
  SharedItemMetadata metadata;
  ScanFileLinkMultiplicity multiplicity = ScanFileLinkMultiplicity::single;
  // When set, feed() reports the end of a directory and uses just the path and inode.
  bool completion = false;
};

Item dir(std::string path, std::uint64_t inode) {
  return {std::move(path), NodeKind::directory, 0, 10, inode, metadataOf(inode), ScanFileLinkMultiplicity::unknown};
}
// The inode has to be the one given to dir() for the same path, since completion passes it as the
// directory's identity.
Item done(std::string path, std::uint64_t inode) {
  return {std::move(path), NodeKind::directory, 0, 10, inode, nullptr, ScanFileLinkMultiplicity::unknown, true};
}
Item leaf(std::string path, std::int64_t size, std::uint64_t inode) {
  return {std::move(path), NodeKind::file, size, 10, inode, metadataOf(inode)};
}

// A tree of two projects with sources and a build folder.
std::vector<Item> baseScan() {
  // Children come before the completion of their directory, and src is completed before a, because
  // a directory is adopted only if its children have been. Tests pick entries by position: 1 is
  // one, 2 is two and 5 is the completion of src. The files add up to 150 bytes.
  return {dir("/r/a", 2),        leaf("/r/a/one", 10, 3), leaf("/r/a/two", 20, 4), dir("/r/a/src", 5),
          leaf("/r/a/src/main", 30, 6), done("/r/a/src", 5), done("/r/a", 2), dir("/r/b", 7),
          leaf("/r/b/three", 40, 8), done("/r/b", 7),  leaf("/r/top", 50, 9)};
}

void feed(ScanBuilder& builder, const std::vector<Item>& items) {
  for (const Item& item : items) {
    const HardlinkID identity{1, item.inode};
    if (item.completion) {
      builder.completeDirectory(item.path, identity);
    } else {
      builder.insert(item.path, item.size, atSecond(item.second), item.kind, item.metadata, identity,
                     FilesystemMetadataCaptureDisposition::captured, item.multiplicity);
    }
  }
}

// Holds the first tree beside the rescanning builder, so that nodes of the two can be compared by
// identity. The builder is not finalized yet: its statistics can be read at once, and tests
// finalize it when they need the tree.
struct Rescan {
  ScanBuilder::FinalizedTree previous;
  std::unique_ptr<ScanBuilder> builder;
};

// Scans `before`, then rescans `after` with the first tree as predecessor, as a full recovery
// rescan does (with a name pool seeded from the previous tree).
Rescan rescan(const std::vector<Item>& before, const std::vector<Item>& after) {
  ScanBuilder first("/r", std::nullopt, nullptr, HardlinkID{1, 1}, Policy::unbounded());
  feed(first, before);
  ScanBuilder::FinalizedTree previous = first.finalize();
  auto pool = std::make_shared<ScanComponentNamePool>();
  pool->seedCanonicalNames(previous.root, 4'000'000);
  auto builder = std::make_unique<ScanBuilder>("/r", std::nullopt, nullptr, HardlinkID{1, 1}, Policy::unbounded(), pool,
                                               ScanBuilderPredecessor{previous.root, previous.metadataStore.snapshot()});
  feed(*builder, after);
  return {std::move(previous), std::move(builder)};
}

IndexNodeView at(const IndexNode& root, const std::vector<std::string>& components) {
  std::optional<IndexNodeView> node = root;
  for (const std::string& name : components) {
    node = node->children().find(name);
    EXPECT_TRUE(node.has_value()) << name;
  }
  return *node;
}

TEST(ScanBuilderAdoptionTest, AnUnchangedRescanReusesTheWholePreviousTree) {
  Rescan result = rescan(baseScan(), baseScan());
  const ScanSubtreeAdoptionStatistics& statistics = result.builder->adoptionStatistics();
  // Leaves and directories are counted apart: one, two, main, three and top make 5 hits, while
  // src, a and b make 3. Each of these 8 nodes brings its metadata association along.
  EXPECT_EQ(statistics.hitCount, 5);
  EXPECT_EQ(statistics.directoryHitCount, 3);
  EXPECT_EQ(statistics.transferredAssociationCount, 8);
  // Comparing the whole struct adds that the mismatch counters stayed at zero.
  EXPECT_EQ(statistics, (ScanSubtreeAdoptionStatistics{.hitCount = 5, .directoryHitCount = 3,
                                                       .transferredAssociationCount = 8}));
  const IndexNode root = result.builder->finalize().root;
  for (const char* name : {"a", "b", "top"}) {
    EXPECT_TRUE(at(root, {name}).isSameNode(at(result.previous.root, {name}))) << name;
  }
  EXPECT_EQ(root.size(), result.previous.root.size());
  // The lookup goes through the new builder's store, so the record must have been transferred
  // together with the adopted node.
  EXPECT_NE(result.builder->metadataStore().metadata(at(root, {"a", "src", "main"})), nullptr);
  EXPECT_EQ(result.builder->representationCounts().sealedImmutableNodeCount, 8U);
  // The one shell is the root, for which baseScan() has no completion; the 8 sealed nodes are the
  // adopted ones below it.
  EXPECT_EQ(result.builder->representationCounts().mutableNodeShellCount, 1U);
}

TEST(ScanBuilderAdoptionTest, EachKindOfChangeIsBuiltAgainForItsReason) {
  // Each item is made to raise a single mismatch counter, which takes the leaf hits from 5 to 4.
  // Multiplicity fails in two ways: through a differing metadata record, and through the scanner's
  // own value when there is no record.
  const struct {
    const char* change;
    Item item;  // replaces the item of that path in the rescan
    ScanSubtreeAdoptionStatistics expected;
  } cases[] = {
      {"size", leaf("/r/a/one", 11, 3), {.hitCount = 4, .sizeMismatchCount = 1}},
      {"date", {"/r/a/one", NodeKind::file, 10, 11, 3, metadataOf(3)}, {.hitCount = 4, .mtimeMismatchCount = 1}},
      {"identity", leaf("/r/a/one", 10, 99), {.hitCount = 4, .identityMismatchCount = 1}},
      {"kind", {"/r/a/one", NodeKind::symlink, 10, 10, 3, metadataOf(3)}, {.hitCount = 4, .kindMismatchCount = 1}},
      {"link count", {"/r/a/one", NodeKind::file, 10, 10, 3, metadataOf(3, std::nullopt, 2)},
       {.hitCount = 4, .multiplicityMismatchCount = 1}},
      {"creation date", {"/r/a/one", NodeKind::file, 10, 10, 3, metadataOf(3, atSecond(5))},
       {.hitCount = 4, .metadataTighteningMismatchCount = 1}},
      {"hard-linked without metadata",
       {"/r/a/one", NodeKind::file, 10, 10, 3, nullptr, ScanFileLinkMultiplicity::multiple},
       {.hitCount = 4, .multiplicityMismatchCount = 1}},
      {"new name", leaf("/r/a/three", 10, 30), {.hitCount = 4, .absentCount = 1}},
  };
  for (const auto& [change, item, expected] : cases) {
    SCOPED_TRACE(change);
    std::vector<Item> after = baseScan();
    // The item takes the slot of one, so a still has 3 children. Even for the new name, where
    // three stands in for one, the child count matches and a fails because a child was not
    // adopted.
    after[1] = item;
    Rescan result = rescan(baseScan(), after);
    ScanSubtreeAdoptionStatistics statistics = result.builder->adoptionStatistics();
    // The changed leaf's directory is converted, which takes its parent's adoption away too;
    // the other directories are adopted.
    EXPECT_EQ(statistics.directoryHitCount, 2);
    EXPECT_EQ(statistics.directoryNotAllChildrenAdoptedCount, 1);
    // The directory counters have just been checked, and the transfer count is not part of the
    // table. Clearing them lets the remaining leaf counters be compared in one step.
    statistics.directoryHitCount = 0;
    statistics.directoryNotAllChildrenAdoptedCount = 0;
    statistics.transferredAssociationCount = 0;
    EXPECT_EQ(statistics, expected);
    const IndexNode root = result.builder->finalize().root;
    // Rebuilding is limited to the path of the change: a gets a new node, but its unchanged
    // children src and two are still the previous nodes.
    EXPECT_FALSE(at(root, {"a"}).isSameNode(at(result.previous.root, {"a"})));
    EXPECT_TRUE(at(root, {"a", "src"}).isSameNode(at(result.previous.root, {"a", "src"})));
    EXPECT_TRUE(at(root, {"a", "two"}).isSameNode(at(result.previous.root, {"a", "two"})));
    EXPECT_TRUE(at(root, {"b"}).isSameNode(at(result.previous.root, {"b"})));
  }
}

TEST(ScanBuilderAdoptionTest, DirectoryTestsFailOnTheirFirstDifference) {
  const auto predecessorWith = [](IndexNode directory) {
    IndexNode root("/r", 0, atSecond(10), NodeKind::directory, HardlinkID{1, 1});
    root.addChild(std::move(directory));
    return ScanBuilderPredecessor{root, FilesystemMetadataSnapshot::empty()};
  };
  // f matches the rescanned file each time. The directory's total is its own size plus 10, so an
  // own size of 5 gives 15 against the rescan's 10 and fails the cross-check.
  const auto previousDirectory = [](std::int64_t ownSize, std::int64_t second, std::uint64_t inode) {
    IndexNode directory("d", ownSize, atSecond(second), NodeKind::directory, HardlinkID{1, inode});
    directory.addChild(IndexNode("f", 10, atSecond(10), NodeKind::file, HardlinkID{1, 3}));
    return directory;
  };
  const struct {
    const char* change;
    IndexNode previous;
    ScanDirectoryAdoptionOutcome expected;
  } cases[] = {
      {"none", previousDirectory(0, 10, 2), ScanDirectoryAdoptionOutcome::hit},
      {"identity", previousDirectory(0, 10, 9), ScanDirectoryAdoptionOutcome::identityMismatch},
      {"date", previousDirectory(0, 11, 2), ScanDirectoryAdoptionOutcome::mtimeMismatch},
      {"aggregate", previousDirectory(5, 10, 2), ScanDirectoryAdoptionOutcome::crossCheckMismatch},
      {"not a directory", IndexNode("d", 0, atSecond(10), NodeKind::file, HardlinkID{1, 2}),
       ScanDirectoryAdoptionOutcome::absent},
  };
  for (const auto& [change, previous, expected] : cases) {
    SCOPED_TRACE(change);
    ScanBuilder builder("/r", std::nullopt, nullptr, HardlinkID{1, 1}, Policy::disabled(),
                        std::make_shared<ScanComponentNamePool>(), predecessorWith(previous));
    builder.insert("/r/d", 0, atSecond(10), NodeKind::directory, nullptr, HardlinkID{1, 2}, std::nullopt,
                   ScanFileLinkMultiplicity::unknown);
    builder.insert("/r/d/f", 10, atSecond(10), NodeKind::file, nullptr, HardlinkID{1, 3}, std::nullopt,
                   ScanFileLinkMultiplicity::single);
    // No completion was sent for /r/d, so it is still an open shell and its outcome can be asked
    // for directly.
    const ScanBuilderNode& shell = builder.root().children.find("d")->shell();
    const std::optional<IndexNodeView> counterpart = borrowed(shell.retainedCounterpart);
    SharedItemMetadata previousRecord;
    // For the previous file named d the answer is absent rather than a kind mismatch.
    EXPECT_EQ(ScanBuilder::directoryAdoptionOutcome(shell, counterpart, nullptr, previousRecord), expected);
  }
}

TEST(ScanBuilderAdoptionTest, DeletionsAndUnfinishedChildrenKeepADirectoryFromBeingAdopted) {
  std::vector<Item> withoutTwo = baseScan();
  withoutTwo.erase(withoutTwo.begin() + 2);  // /r/a/two went away before the rescan
  Rescan deleted = rescan(baseScan(), withoutTwo);
  // The remaining children are unchanged, but a now has 2 where the previous tree had 3. Without
  // the count check, adopting the old directory would bring the deleted file back.
  EXPECT_EQ(deleted.builder->adoptionStatistics().directoryChildCountMismatchCount, 1);

  // A subdirectory that is never completed stays a shell, so its parent cannot be adopted.
  std::vector<Item> unfinished = baseScan();
  unfinished.erase(unfinished.begin() + 5);  // the completion of /r/a/src
  Rescan open = rescan(baseScan(), unfinished);
  EXPECT_EQ(open.builder->adoptionStatistics().directoryNotAllChildrenAdoptedCount, 1);
  EXPECT_EQ(open.builder->adoptionStatistics().directoryHitCount, 1);  // /r/b
}

TEST(ScanBuilderAdoptionTest, ALeafUnderANewDirectoryRunsNoTest) {
  std::vector<Item> after = baseScan();
  after.push_back(dir("/r/new", 40));
  after.push_back(leaf("/r/new/f", 1, 41));
  Rescan result = rescan(baseScan(), after);
  // The hits stay at 5 and nothing counts as absent: /r/new has no previous directory to search,
  // so f is not tested. A new name under the known directory a, as in the table of changes, does
  // raise absentCount.
  EXPECT_EQ(result.builder->adoptionStatistics().hitCount, 5);
  EXPECT_EQ(result.builder->adoptionStatistics().absentCount, 0);
}

TEST(ScanBuilderAdoptionTest, EditsInsideAnAdoptedDirectorySaturateItsUncountedMapsInsteadOfStopping) {
  Rescan result = rescan(baseScan(), baseScan());
  ScanBuilder& builder = *result.builder;
  // /r/a was adopted: its nodes were never given to the tracker, and its maps (and src's) were
  // never counted by this builder.
  EXPECT_TRUE(builder.remove("/r/a/src/main"));
  EXPECT_TRUE(builder.remove("/r/a/one"));
  // Goes into src after its single file was removed. Its 1 byte leaves again with a, so it does
  // not show in the final size.
  builder.insert("/r/a/src/new", 1, atSecond(10), NodeKind::file, nullptr, std::nullopt, std::nullopt,
                 ScanFileLinkMultiplicity::single);
  EXPECT_TRUE(builder.remove("/r/a"));
  EXPECT_GT(builder.saturatedCounterChangeCount(), 0U);
  EXPECT_GT(builder.saturatedOwnershipChangeCount(), 0U);
  const auto counts = builder.logicalStructureCounts();
  EXPECT_EQ(counts.nodeCount, 4U);  // the root, b, three and top
  // three and top are left, 40 + 50 bytes: the saturated counters have not disturbed the tree's
  // own totals.
  EXPECT_EQ(builder.snapshot().size(), 90);
}

}  // namespace
}  // namespace quorrel
