/*
 * Drives a ScanBuilder through small trees and compares sizes, counters, identity entries,
 * metadata bindings and node sharing with figures worked out beforehand. The fixture holds a
 * builder rooted at /r; its helpers feed records in, look items up by path components, and check
 * the running counters against a recount. The order of edits carries the meaning: a snapshot or
 * completion between two insertions decides what is rebuilt later and what is shared. Finalizing
 * ends a builder's edits, which the death tests at the end pin down.
 */
#include "core/index/builder/ScanBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/core/index/builder/ScanBuilderTestSupport.h"

namespace quorrel {
namespace {

using testing::atSecond;
using testing::metadataOf;
using testing::recount;
using Policy = FilesystemMetadataCapturePolicy;

// All these identities are on device 1; a test that needs another device spells the HardlinkID
// out.
HardlinkID id(std::uint64_t inode) { return {1, inode}; }

// Each test gets a fresh builder whose root already carries id(1), so the items below it start at
// id(2) or higher.
class ScanBuilderTest : public ::testing::Test {
 protected:
  ScanBuilder builder{"/r", std::nullopt, nullptr, id(1), Policy::unbounded()};

  // Size changes reach every folder above the file, so tests usually read the result at the root.
  void file(const std::string& path, std::int64_t size, std::optional<HardlinkID> identity = std::nullopt,
            std::int64_t second = 10, SharedItemMetadata metadata = nullptr) {
    builder.insert(path, size, atSecond(second), NodeKind::file, std::move(metadata), identity, std::nullopt,
                   ScanFileLinkMultiplicity::single);
  }
  // Directories are reported with size 0; what they show later is the sum of what is below them.
  void directory(const std::string& path, std::optional<HardlinkID> identity = std::nullopt, std::int64_t second = 10,
                 SharedItemMetadata metadata = nullptr) {
    builder.insert(path, 0, atSecond(second), NodeKind::directory, std::move(metadata), identity, std::nullopt,
                   ScanFileLinkMultiplicity::unknown);
  }
  // The pointer leads into found_, which the next call overwrites. Finish with one result before
  // asking for another, and ask again after an edit instead of keeping the pointer.
  const ScanBuilderChild* child(const std::vector<std::string_view>& components) {
    found_ = builder.root().descendant(components);
    return found_ ? &*found_ : nullptr;
  }
  // The counters agree with a recount of the tree (no predecessor, so nothing is adopted).
  void expectCountersExact() {
    const auto counted = recount(builder);
    EXPECT_EQ(builder.logicalStructureCounts(), counted.logical);
    EXPECT_EQ(builder.representationCounts(), counted.representation);
  }

 private:
  std::optional<ScanBuilderChild> found_;
};

TEST(ScanBuilderConstructionTest, TheRootIsOneShellNamedByItsPathOrName) {
  // Without a name of its own the root is named by its whole path, "/home/someone", which has 13
  // bytes.
  const ScanBuilder unnamed("/home/someone", std::nullopt, nullptr, std::nullopt, Policy::disabled());
  const auto logical = unnamed.logicalStructureCounts();
  EXPECT_EQ(logical.nodeCount, 1U);
  EXPECT_EQ(logical.nameUTF8ByteCount, 13U);
  EXPECT_EQ(logical.directoryNodeCount, 1U);
  EXPECT_EQ(logical.nonEmptyDirectoryNodeCount, 0U);
  EXPECT_EQ(logical.heapBackedNameCount, 1U);  // 13 bytes do not fit a name handle's inline space
  EXPECT_EQ(unnamed.representationCounts(),
            (ScanBuilderRepresentationCounts{.mutableNodeShellCount = 1, .mutableNodeShellNameUTF8ByteCount = 13}));
  EXPECT_EQ(unnamed.maximumMutableNodeShellCount(), 1U);
  EXPECT_EQ(unnamed.root().packedHeader.rawValue, 1U);

  // Heap-backed names follow the name handle's rule: inline up to NodeName::kInlineCapacity bytes.
  const struct {
    // The lengths lie on both sides of the inline limit. The byte count expected below is
    // heapBacked * length, so a name of 20 bytes counts 20 and one that just fits counts 0.
    std::size_t length;
    std::uint64_t heapBacked;
  } cases[] = {{20, 1}, {NodeName::kInlineCapacity, 0}, {NodeName::kInlineCapacity + 1, 1}};
  for (const auto& [length, heapBacked] : cases) {
    const ScanBuilder named("/r", std::string(length, 'n'), nullptr, id(7), Policy::disabled());
    EXPECT_EQ(named.logicalStructureCounts().heapBackedNameCount, heapBacked) << length;
    EXPECT_EQ(named.logicalStructureCounts().heapBackedNameUTF8ByteCount, heapBacked * length) << length;
    EXPECT_EQ(named.root().packedHeader.rawValue, 5U);
  }
}

TEST(ScanBuilderConstructionTest, ConstructionRecordsOneObservationOfTheRoot) {
  const struct {
    // A root without metadata adds one to a figure chosen by the policy: the fifth value of the
    // row for disabled, the sixth for bounded(0), and the fourth for bounded(10) and unbounded.
    // With metadata given, all of these stay 0.
    Policy policy;
    bool withMetadata;
    FilesystemMetadataCoverage expected;
  } cases[] = {
      {Policy::disabled(), true, {Policy::disabled(), 1, 0, 0, 0, 0}},
      {Policy::disabled(), false, {Policy::disabled(), 1, 0, 0, 1, 0}},
      {Policy::bounded(0), false, {Policy::bounded(0), 1, 0, 0, 0, 1}},
      {Policy::bounded(10), false, {Policy::bounded(10), 1, 0, 1, 0, 0}},
      {Policy::unbounded(), false, {Policy::unbounded(), 1, 0, 1, 0, 0}},
  };
  for (const auto& [policy, withMetadata, expected] : cases) {
    // The clock is read before the builder is made, so the root's date must not be earlier than
    // this.
    const Timestamp before = std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
    ScanBuilder builder("/r", std::nullopt, withMetadata ? metadataOf(1) : nullptr, std::nullopt, policy);
    EXPECT_EQ(builder.metadataStore().coverage(), expected);
    EXPECT_GE(builder.root().mtime, before);
    EXPECT_EQ(builder.root().mtime, builder.createdAt());
  }
}

TEST_F(ScanBuilderTest, PathsOutsideTheRootOrAtItChangeNothingAndAreCounted) {
  // Both states are kept from before the ignored calls. Two of the insertions carry a capture
  // disposition, and even that must leave the coverage as it was.
  const auto logical = builder.logicalStructureCounts();
  const auto coverage = builder.metadataStore().coverage();
  builder.insert("/r", 0, atSecond(1), NodeKind::directory, nullptr, id(1), FilesystemMetadataCaptureDisposition::captured,
                 ScanFileLinkMultiplicity::unknown);
  builder.insert("/elsewhere/f", 1, atSecond(1), NodeKind::file, nullptr, std::nullopt,
                 FilesystemMetadataCaptureDisposition::unavailable, ScanFileLinkMultiplicity::single);
  // "/rr/f" begins with the letters "/r" but lies in another folder, so the root has to be matched
  // by whole components.
  builder.insert("/rr/f", 1, atSecond(1), NodeKind::file, nullptr, std::nullopt, std::nullopt,
                 ScanFileLinkMultiplicity::single);
  EXPECT_FALSE(builder.remove("/r"));
  EXPECT_FALSE(builder.remove("/r/missing"));
  // The ".." leads out of the root, so this counts as outside it and not as a missing item.
  EXPECT_FALSE(builder.remove("/r/../x"));
  // Path and identity are both the root's, and still the root cannot be completed this way.
  EXPECT_FALSE(builder.completeDirectory("/r", id(1)));
  EXPECT_EQ(builder.logicalStructureCounts(), logical);
  EXPECT_EQ(builder.metadataStore().coverage(), coverage);
  EXPECT_EQ(builder.ignoredInputCounts(), (ScanBuilderIgnoredInputCounts{.insertionsOutsideRoot = 2,
                                                                         .insertionsOfRoot = 1,
                                                                         .removalsOutsideRoot = 1,
                                                                         .removalsOfRoot = 1,
                                                                         .removalsOfMissingItems = 1,
                                                                         .completionsNotFound = 1}));
}

TEST_F(ScanBuilderTest, AFileBelowMissingDirectoriesCreatesShellsDatedLikeTheFile) {
  // The missing folders a and b are made on the way, both dated second 42 like the file.
  file("/r/a/b/f", 100, id(9), 42);
  const ScanBuilderNode& root = builder.root();
  EXPECT_EQ(root.size, 100);
  EXPECT_EQ(root.fileCount(), 1U);
  const ScanBuilderChild* a = child({"a"});
  ASSERT_TRUE(a != nullptr && a->isMutable());
  EXPECT_EQ(a->shell().mtime, atSecond(42));
  // A folder made only because a file needed it has no identity until a record reports one.
  EXPECT_FALSE(a->shell().filesystemIdentity());
  const ScanBuilderChild* f = child({"a", "b", "f"});
  // A file is stored sealed from the start; only directories are shells.
  ASSERT_TRUE(f != nullptr && !f->isMutable());
  EXPECT_EQ(f->sealed().fileCount(), 1);
  EXPECT_EQ(f->sealed().storage().packedHeader().rawValue, 0U | 4U | 16U);

  const auto logical = builder.logicalStructureCounts();
  // The root, a, b and f make 4 nodes. The first three are directories, none of them empty, and
  // shells; f is the one sealed node.
  EXPECT_EQ(logical.nodeCount, 4U);
  EXPECT_EQ(logical.directoryNodeCount, 3U);
  EXPECT_EQ(logical.nonEmptyDirectoryNodeCount, 3U);
  EXPECT_EQ(builder.representationCounts().mutableNodeShellCount, 3U);
  EXPECT_EQ(builder.representationCounts().sealedImmutableNodeCount, 1U);
  EXPECT_EQ(builder.maximumMutableNodeShellCount(), 3U);
  expectCountersExact();
}

// The last insertion's directory answers for itself only, and never outlives a change to it.
TEST_F(ScanBuilderTest, TheLastInsertionsDirectoryIdentityIsTheCurrentOne) {
  EXPECT_EQ(builder.lastInsertionDirectoryIdentity("/r"), std::nullopt) << "nothing inserted yet";
  directory("/r/a", id(2));
  file("/r/a/f", 1, id(3));
  EXPECT_EQ(builder.lastInsertionDirectoryIdentity("/r/a"), id(2));
  // Only the folder that directly holds the last item gets an answer, neither its parent nor the
  // item's own path.
  EXPECT_EQ(builder.lastInsertionDirectoryIdentity("/r"), std::nullopt);
  EXPECT_EQ(builder.lastInsertionDirectoryIdentity("/r/a/f"), std::nullopt);

  directory("/r/a", id(5));  // the folder was replaced by another
  file("/r/a/g", 1, id(6));
  EXPECT_EQ(builder.lastInsertionDirectoryIdentity("/r/a"), id(5));
  ASSERT_TRUE(builder.remove("/r/a/g"));
  // A removal clears the answer although /r/a is still there with its identity.
  EXPECT_EQ(builder.lastInsertionDirectoryIdentity("/r/a"), std::nullopt);
}

// An item outside the last insertion's folder is found from the folders both paths pass through,
// and its size reaches every folder above it and no other.
TEST(ScanBuilderWalkTest, AnItemOutsideTheLastFolderLandsWhereItsWholePathSays) {
  // Every case starts from 1 byte in /r/a/q and 10 bytes in /r/a/b/c, and then adds 100. A plain
  // addition gives the root 111. Where the new item displaces the file of 10 bytes or a folder
  // above it, 1 + 100 = 101 is left.
  struct Case {
    std::string path;
    NodeKind kind;
    std::vector<std::string_view> itemAt;
    std::int64_t rootSize;
    std::vector<std::string_view> otherFolder;  // off the item's way
    std::int64_t otherFolderSize;
  };
  const std::vector<Case> cases{
      {"/r/a/x/g", NodeKind::file, {"a", "x", "g"}, 111, {"a", "b"}, 10},
      {"/r/a/b/c/d/g", NodeKind::file, {"a", "b", "c", "d", "g"}, 111, {"a", "q"}, 1},
      {"/r/b/c/g", NodeKind::file, {"b", "c", "g"}, 111, {"a"}, 11},  // the same names at other depths
      {"/r/a/./b/g", NodeKind::file, {"a", "b", "g"}, 111, {"a", "b", "c"}, 10},
      {"/r/a//x/g", NodeKind::file, {"a", "x", "g"}, 111, {"a", "b"}, 10},  // repeated slashes are no names
      {"/r//b/c/g", NodeKind::file, {"b", "c", "g"}, 111, {"a"}, 11},
      {"/r/a/b/c", NodeKind::file, {"a", "b", "c"}, 101, {"a", "q"}, 1},  // the last folder itself gives way
      {"/r/a/b/c/f/g", NodeKind::file, {"a", "b", "c", "f", "g"}, 101, {"a", "q"}, 1},  // below the last file
      {"/r/a/b", NodeKind::file, {"a", "b"}, 101, {"a", "q"}, 1},  // a folder on the last way gives way
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.path);
    // A new builder for each case makes /r/a/b/c the last folder every time the item arrives.
    ScanBuilder builder{"/r", std::nullopt, nullptr, id(1), Policy::unbounded()};
    const auto insert = [&](const std::string& path, NodeKind kind, std::int64_t size) {
      builder.insert(path, size, atSecond(10), kind, nullptr, std::nullopt, std::nullopt,
                     ScanFileLinkMultiplicity::single);
    };
    insert("/r/a/q/e", NodeKind::file, 1);
    insert("/r/a/b/c/f", NodeKind::file, 10);
    insert(item.path, item.kind, 100);
    const std::optional<ScanBuilderChild> placed = builder.root().descendant(item.itemAt);
    ASSERT_TRUE(placed.has_value());
    EXPECT_EQ(placed->kind(), item.kind);
    EXPECT_EQ(placed->size(), 100);
    EXPECT_EQ(builder.root().size, item.rootSize);
    // A size added on the wrong way would show up in this folder, which the item must not pass
    // through.
    EXPECT_EQ(builder.root().descendant(item.otherFolder)->size(), item.otherFolderSize);
    const auto counted = recount(builder);
    EXPECT_EQ(builder.logicalStructureCounts(), counted.logical);
    EXPECT_EQ(builder.representationCounts(), counted.representation);
  }
}

TEST_F(ScanBuilderTest, ReinsertingAnItemUpdatesItInPlace) {
  file("/r/a/f", 100, id(9));
  const auto logical = builder.logicalStructureCounts();
  file("/r/a/f", 30, id(10), 77);
  EXPECT_EQ(builder.logicalStructureCounts(), logical);
  // The new size takes the place of the old one: 30, not 100 + 30.
  EXPECT_EQ(builder.root().size, 30);
  EXPECT_EQ(child({"a"})->size(), 30);
  EXPECT_EQ(builder.mtime("/r/a/f"), atSecond(77));
  // The lookup has to name the identity of the second record, since the first one's was replaced.
  EXPECT_EQ(builder.fileSize("/r/a/f", id(10)), 30);

  // A shell updated in place moves its identity entry with it.
  directory("/r/a", id(20));
  directory("/r/a", id(21));
  EXPECT_FALSE(builder.mutableDirectoryByIdentity().contains(id(20)));
  EXPECT_EQ(builder.mutableDirectoryByIdentity().at(id(21)).name, NodeName("a"));
  // A report without an identity takes the entry out of the identity table; it does not keep the
  // old one.
  directory("/r/a");
  EXPECT_FALSE(builder.mutableDirectoryByIdentity().contains(id(21)));
  expectCountersExact();
}

TEST_F(ScanBuilderTest, ReinsertedFilesTakeSizesAndIdentitiesOfAnyWidth) {
  // 5 GiB is 5,368,709,120 bytes, more than 32 bits can hold. The identity below has both halves
  // beyond 32 bits as well.
  constexpr std::int64_t kFiveGiB = std::int64_t{5} << 30;
  const HardlinkID wide{std::uint64_t{1} << 40, std::uint64_t{1} << 35};
  file("/r/a/f", 1, std::nullopt, 10, metadataOf(9));
  file("/r/a/g", kFiveGiB, id(2));
  // f goes from a small size without identity to a large size with a wide one, and g goes the
  // other way, so both growing and shrinking in place are covered.
  file("/r/a/f", kFiveGiB, wide, 10, metadataOf(9));
  file("/r/a/g", 3);
  EXPECT_EQ(child({"a", "f"})->size(), kFiveGiB);
  EXPECT_EQ(child({"a", "f"})->filesystemIdentity(), wide);
  EXPECT_EQ(child({"a", "g"})->size(), 3);
  EXPECT_EQ(child({"a", "g"})->filesystemIdentity(), std::nullopt);
  EXPECT_EQ(builder.root().size, kFiveGiB + 3);
  EXPECT_EQ(builder.fileSize("/r/a/f", wide), kFiveGiB);
  // The metadata came in twice for the same file, yet only one binding may remain.
  EXPECT_EQ(builder.metadataStore().associationCount(), 1);
  expectCountersExact();
}

TEST_F(ScanBuilderTest, AnItemOfAnotherKindReplacesWhatStandsInItsPlace) {
  file("/r/x", 100, id(9), 10, metadataOf(9));
  EXPECT_EQ(builder.metadataStore().associationCount(), 1);
  directory("/r/x", id(10));
  const ScanBuilderChild* x = child({"x"});
  ASSERT_TRUE(x != nullptr && x->isMutable());
  // The file's 100 bytes and its file count leave every folder above when the directory takes its
  // place.
  EXPECT_EQ(builder.root().size, 0);
  EXPECT_EQ(builder.root().fileCount(), 0U);
  EXPECT_EQ(builder.metadataStore().associationCount(), 0);  // the displaced file's binding went with it
  EXPECT_EQ(builder.representationCounts().sealedImmutableNodeCount, 0U);
  expectCountersExact();

  // A file where a directory is needed gives way to a directory.
  file("/r/y", 5);
  file("/r/y/z", 7);
  EXPECT_TRUE(child({"y"})->isMutable());
  // Only the 7 bytes of z count; the 5 bytes of the file y went when y became a directory.
  EXPECT_EQ(builder.root().size, 7);
  expectCountersExact();
}

TEST_F(ScanBuilderTest, CompletingADirectoryConvertsItsShellsAndMovesOnlyTheMapFigures) {
  directory("/r/d", id(2));
  file("/r/d/f1", 10, id(3));
  directory("/r/d/s", id(4));
  file("/r/d/s/g", 20, id(5));
  const IndexNode published = builder.snapshot();
  file("/r/d/f2", 30, id(6));
  const auto before = builder.logicalStructureCounts();
  const auto representationBefore = builder.representationCounts();

  // d changed since the snapshot and is built anew; s did not and keeps its published storage.
  EXPECT_TRUE(builder.completeDirectory("/r/d", id(2)));
  // The seal visits the shells of d and s, but only d, which gained f2 after the snapshot, needs a
  // new node.
  EXPECT_EQ(builder.lastSealShellVisitCount(), 2);
  EXPECT_EQ(builder.lastSealRebuiltNodeCount(), 1);
  EXPECT_TRUE(child({"d", "s"})->sealed().isSameNode(*published.children().find("d")->children().find("s")));
  EXPECT_EQ(builder.representationCounts().mutableNodeShellCount, representationBefore.mutableNodeShellCount - 2);
  // Two shells become two sealed nodes: the shells go from 3 (root, d, s) to 1, and the sealed
  // nodes from 3 (f1, g, f2) to 5.
  EXPECT_EQ(builder.representationCounts().sealedImmutableNodeCount, representationBefore.sealedImmutableNodeCount + 2);
  EXPECT_TRUE(builder.root().needsSnapshot);
  ASSERT_EQ(builder.root().children.size(), 1U);
  // The root must learn that its child was rebuilt. The child is marked as changed and not
  // recorded as removed, since it still stands under the same name.
  EXPECT_TRUE(builder.root().children.find("d")->isMarkedChanged());
  EXPECT_TRUE(builder.root().removedChildren.empty());
  EXPECT_FALSE(builder.mutableDirectoryByIdentity().contains(id(2)));
  EXPECT_FALSE(builder.mutableDirectoryByIdentity().contains(id(4)));
  // Sealing moves neither nodes nor names nor directories, so these totals are compared one by
  // one. The figures of the children maps may move and are left to the recount.
  const auto after = builder.logicalStructureCounts();
  EXPECT_EQ(after.nodeCount, before.nodeCount);
  EXPECT_EQ(after.nameUTF8ByteCount, before.nameUTF8ByteCount);
  EXPECT_EQ(after.directoryNodeCount, before.directoryNodeCount);
  expectCountersExact();

  // Again: already sealed, nothing moves.
  EXPECT_TRUE(builder.completeDirectory("/r/d", id(2)));
  // A repeated completion returns true without visiting a shell, so a caller cannot tell from the
  // result whether this call did the sealing.
  EXPECT_EQ(builder.lastSealShellVisitCount(), 0);
  EXPECT_EQ(builder.lastSealRebuiltNodeCount(), 0);
  EXPECT_TRUE(builder.completeDirectory("/r/d/s", id(4)));  // sealed inside a sealed directory
  EXPECT_EQ(builder.logicalStructureCounts(), after);
}

TEST_F(ScanBuilderTest, ADirectoryUnchangedSinceTheLastSnapshotSealsIntoItsPublishedStorage) {
  directory("/r/a", id(2));
  directory("/r/a/d", id(3), 10, metadataOf(3));
  file("/r/a/d/f", 10, id(4));
  directory("/r/a/d/s", id(5));
  file("/r/a/d/s/g", 20, id(6));
  const IndexNode published = builder.snapshot();
  // The view points into the tree that published holds, so it stays usable while d is sealed
  // below.
  const IndexNodeView publishedD = *published.children().find("a")->children().find("d");

  EXPECT_TRUE(builder.completeDirectory("/r/a/d", id(3)));
  EXPECT_EQ(builder.lastSealShellVisitCount(), 2);
  // Both shells are visited, yet nothing is built: each one takes the node that the snapshot made
  // for it.
  EXPECT_EQ(builder.lastSealRebuiltNodeCount(), 0);
  EXPECT_TRUE(child({"a", "d"})->sealed().isSameNode(publishedD));
  // The binding has to be found under the published node, which is now the node in the builder's
  // tree too.
  EXPECT_NE(builder.metadataStore().metadata(publishedD), nullptr);
  // The entries of d and of s below it both go, since the table names shells only and neither is
  // one any longer.
  EXPECT_FALSE(builder.mutableDirectoryByIdentity().contains(id(3)));
  EXPECT_FALSE(builder.mutableDirectoryByIdentity().contains(id(5)));
  expectCountersExact();

  // Nothing above it changed either, so the next snapshot is the last one.
  EXPECT_TRUE(builder.snapshot().isSameNode(published));
  EXPECT_EQ(builder.lastConversionRebuiltNodeCount(), 0);
}

TEST_F(ScanBuilderTest, AFolderRebuiltForEachSnapshotCarriesItsMetadataAlongAndTakesANewRecord) {
  // The last argument is the link count, which tells the first record (1) from the later one (3).
  directory("/r/d", id(2), 10, metadataOf(2, std::nullopt, 1));
  file("/r/d/f", 1, id(3));
  const IndexNode first = builder.snapshot();
  file("/r/d/g", 1, id(4));
  const IndexNode second = builder.snapshot();
  const IndexNodeView d = *second.children().find("d");
  // g was added between the snapshots, so d got a new node and its metadata had to move from the
  // old node to this one.
  ASSERT_FALSE(d.isSameNode(*first.children().find("d")));
  EXPECT_EQ(builder.metadataStore().metadata(*first.children().find("d")), nullptr);  // the binding moved on
  ASSERT_NE(builder.metadataStore().metadata(d), nullptr);
  EXPECT_EQ(builder.metadataStore().metadata(d)->linkCount, 1U);

  directory("/r/d", id(2), 20, metadataOf(2, std::nullopt, 3));  // the folder reported again, changed
  const IndexNode third = builder.snapshot();
  ASSERT_NE(builder.metadataStore().metadata(*third.children().find("d")), nullptr);
  EXPECT_EQ(builder.metadataStore().metadata(*third.children().find("d"))->linkCount, 3U);
  // Three snapshots and two records later there is still one binding, the one of the current node.
  EXPECT_EQ(builder.metadataStore().associationCount(), 1);
}

TEST_F(ScanBuilderTest, SealedAndPublishedFoldersListTheirChildrenInByteOrderWhateverOrderTheyCameIn) {
  // Names alike in their first eight bytes, names that are prefixes of others, and bytes above 0x7F
  // (which sort after ASCII); one folder gets them shuffled, the other already in order.
  std::vector<std::string> names{"abcdefgh", "abcdefgh2", "abcdefgh10", "abc", "ab", "b", "ab\xff", "\xc3\xa9t\xc3\xa9",
                                 "abcdefgi", "Z", "abcdefg", "abcdefgh\x01"};
  std::vector<std::string> ordered = names;
  // std::string compares its bytes as unsigned values, so this gives the expected order:
  // "abcdefgh10" comes before "abcdefgh2", and "ab\xff" after "abcdefgi".
  std::sort(ordered.begin(), ordered.end());
  directory("/r/shuffled", id(2));
  directory("/r/ordered", id(3));
  // The two folders are filled in turn, one name each, so they hold the same names and differ only
  // in the order of arrival.
  for (std::size_t index = 0; index < names.size(); ++index) {
    file("/r/shuffled/" + names[index], 1);
    file("/r/ordered/" + ordered[index], 1);
  }
  const auto childNames = [](IndexNodeView folder) {
    std::vector<std::string> listed;
    for (const IndexNodeView child : folder.children()) {
      listed.emplace_back(child.name());
    }
    return listed;
  };
  const IndexNode published = builder.snapshot();
  for (const char* folder : {"shuffled", "ordered"}) {
    EXPECT_EQ(childNames(*published.children().find(folder)), ordered) << "published " << folder;
  }
  // The same folders are checked again after sealing, because the snapshot and the completion are
  // two ways to a sorted list.
  ASSERT_TRUE(builder.completeDirectory("/r/shuffled", id(2)));
  ASSERT_TRUE(builder.completeDirectory("/r/ordered", id(3)));
  for (const std::string_view folder : {"shuffled", "ordered"}) {
    EXPECT_EQ(childNames(child({folder})->sealed()), ordered) << "sealed " << folder;
  }
}

TEST_F(ScanBuilderTest, CompletionsThatMatchNoDirectoryChangeNothing) {
  directory("/r/d", HardlinkID{1, 2});
  file("/r/f", 1, id(3));
  const auto logical = builder.logicalStructureCounts();
  EXPECT_FALSE(builder.completeDirectory("/r/d", HardlinkID{1, 99}));  // same device, other inode
  EXPECT_FALSE(builder.completeDirectory("/r/d", HardlinkID{2, 2}));
  EXPECT_FALSE(builder.completeDirectory("/r/f", id(3)));
  // The identity is that of /r/d, which exists, but it does not stand at this path, so path and
  // identity both have to match.
  EXPECT_FALSE(builder.completeDirectory("/r/missing", id(2)));
  EXPECT_FALSE(builder.completeDirectory("/elsewhere", id(2)));
  EXPECT_EQ(builder.logicalStructureCounts(), logical);
  EXPECT_TRUE(child({"d"})->isMutable());

  // A directory inserted without its path known to the fast path is found by walking.
  directory("/r/e");
  builder.insert("/r/e", 0, atSecond(10), NodeKind::directory, nullptr, id(8), std::nullopt,
                 ScanFileLinkMultiplicity::unknown);
  // The "." in the path must not keep the folder from being found, even though its identity came
  // with a later record than the folder.
  EXPECT_TRUE(builder.completeDirectory("/r/./e", id(8)));
  EXPECT_FALSE(child({"e"})->isMutable());
}

TEST_F(ScanBuilderTest, ACompletionSealsItsFolderAfterARemovalMovedItAmongItsSiblings) {
  directory("/r/a", id(2));
  directory("/r/b", id(3));
  directory("/r/c", id(4));
  EXPECT_TRUE(builder.remove("/r/a"));  // c takes the place a leaves
  directory("/r/d", id(5));             // and d the one c left
  // c stood third and now stands first, with d in its former place. A position remembered from its
  // insertion would lead to d, so d is checked below to be still mutable.
  EXPECT_TRUE(builder.completeDirectory("/r/c", id(4)));
  EXPECT_FALSE(child({"c"})->isMutable());
  EXPECT_TRUE(child({"d"})->isMutable());
  EXPECT_TRUE(builder.completeDirectory("/r/d", id(5)));
  EXPECT_FALSE(child({"d"})->isMutable());
  EXPECT_TRUE(child({"b"})->isMutable());
  expectCountersExact();
}

TEST(ScanBuilderCompletionTest, ACompletionSealsOnlyTheDirectoryAtItsOwnPathWhateverTheRootsForm) {
  // The root may end in a slash or not, and "/" is nothing but one, so the joined paths are built
  // without doubling it.
  for (const std::string root : {"/", "/r", "/r/"}) {
    const std::string below = root.ends_with('/') ? root : root + "/";
    ScanBuilder builder(root, std::nullopt, nullptr, id(1), Policy::disabled());
    const auto directory = [&](const std::string& relative, std::uint64_t inode) {
      builder.insert(below + relative, 0, atSecond(10), NodeKind::directory, nullptr, id(inode), std::nullopt,
                     ScanFileLinkMultiplicity::unknown);
    };
    directory("a", 2);
    directory("a/d", 3);
    directory("b", 4);
    directory("b/d", 5);
    directory("ad", 6);
    // Each wrong path resembles a/d in one way: the same last name, the same letters without the
    // slash, the same ending outside the folder, or the same ending one level deeper.
    for (const std::string& wrong : std::vector<std::string>{below + "b/d", below + "ad", "/elsewhere/a/d", below + "x/a/d"}) {
      EXPECT_FALSE(builder.completeDirectory(wrong, id(3))) << root << " " << wrong;
    }
    EXPECT_TRUE(builder.root().descendant(std::vector<std::string_view>{"a", "d"})->isMutable());
    EXPECT_TRUE(builder.completeDirectory(below + "a/d", id(3))) << root;
    EXPECT_FALSE(builder.root().descendant(std::vector<std::string_view>{"a", "d"})->isMutable()) << root;
    // b/d bears the same name as the completed folder and must stay open.
    EXPECT_TRUE(builder.root().descendant(std::vector<std::string_view>{"b", "d"})->isMutable()) << root;
  }
}

TEST_F(ScanBuilderTest, EditsBelowASealedDirectoryRebuildOnlyThePathInsideIt) {
  directory("/r/d", id(2));
  directory("/r/d/s", id(3));
  file("/r/d/s/f", 10, id(4));
  file("/r/d/g", 5, id(5));
  ASSERT_TRUE(builder.completeDirectory("/r/d", id(2)));
  // Holding the old node keeps its version alive, so it can be compared after the edit.
  const IndexNode sealedBefore = child({"d"})->sealed();
  const IndexNode untouched(*sealedBefore.children().find("g"));

  file("/r/d/s/new", 7, id(6), 10, metadataOf(6));
  const ScanBuilderChild* d = child({"d"});
  ASSERT_FALSE(d->isMutable());
  EXPECT_FALSE(d->sealed().isSameNode(sealedBefore));
  // Only s and d are rebuilt around the new file; g is the same node in both versions.
  EXPECT_TRUE(d->sealed().children().find("g")->isSameNode(untouched));
  EXPECT_EQ(sealedBefore.size(), 15);  // the old version is left as it was
  // d held 10 + 5 = 15 bytes, and the new file adds 7.
  EXPECT_EQ(d->size(), 22);
  EXPECT_EQ(builder.root().size, 22);
  EXPECT_EQ(builder.metadataStore().associationCount(), 1);
  expectCountersExact();

  // A file where a directory stands inside the sealed directory replaces it.
  file("/r/d/s", 1, id(7));
  // s with its 17 bytes makes room for a file of 1 byte, which leaves 5 + 1 = 6 bytes in two
  // files. The metadata of the file "new" goes with the folder.
  EXPECT_EQ(builder.root().size, 6);
  EXPECT_EQ(builder.root().fileCount(), 2U);
  EXPECT_EQ(builder.metadataStore().associationCount(), 0);
  expectCountersExact();

  // Removing the only child of a directory inside the sealed directory empties that directory.
  directory("/r/d/t/u", id(8));
  const auto nonEmpty = builder.logicalStructureCounts().nonEmptyDirectoryNodeCount;
  EXPECT_TRUE(builder.remove("/r/d/t/u"));
  EXPECT_EQ(builder.logicalStructureCounts().nonEmptyDirectoryNodeCount, nonEmpty - 1);
  EXPECT_FALSE(builder.remove("/r/d/t/missing"));
  // u was removed above, so a path through it finds nothing and must not create anything.
  EXPECT_FALSE(builder.remove("/r/d/t/u/deeper"));
  EXPECT_FALSE(child({"d"})->isMutable());
  expectCountersExact();
}

TEST_F(ScanBuilderTest, OnlyEditsOfItemsAlreadyInTheTreeCountAsItemChanges) {
  directory("/r/d", id(2));
  file("/r/d/f", 10, id(3));
  file("/r/d/s/g", 5, id(4));
  ASSERT_TRUE(builder.completeDirectory("/r/d", id(2)));
  builder.snapshot();
  EXPECT_FALSE(builder.remove("/r/d/missing"));
  file("/elsewhere/f", 1);
  EXPECT_EQ(builder.itemChangeCount(), 0U) << "new items, a seal, a snapshot and ignored input";

  file("/r/d/f", 20, id(3));
  EXPECT_EQ(builder.itemChangeCount(), 1U) << "a file rewritten";
  // The replaced folder held a file of its own, yet the count goes up by one for the edit, not by
  // one for each item lost.
  file("/r/d/s", 1, id(7));
  EXPECT_EQ(builder.itemChangeCount(), 2U) << "a folder replaced by a file";
  EXPECT_TRUE(builder.remove("/r/d/f"));
  EXPECT_EQ(builder.itemChangeCount(), 3U) << "a file taken out";
}

TEST_F(ScanBuilderTest, RemovalTakesOutTheWholeSubtreeAndKeepsEmptiedDirectories) {
  directory("/r/d", id(2));
  file("/r/d/f", 10, id(3), 10, metadataOf(3));
  EXPECT_TRUE(builder.remove("/r/d/f"));
  EXPECT_EQ(builder.root().size, 0);
  EXPECT_EQ(builder.root().fileCount(), 0U);
  EXPECT_TRUE(child({"d"})->shell().children.empty());
  EXPECT_EQ(builder.logicalStructureCounts().nonEmptyDirectoryNodeCount, 1U);  // the root still holds d
  EXPECT_EQ(builder.metadataStore().associationCount(), 0);
  expectCountersExact();

  directory("/r/d/s", id(4), 10, metadataOf(4));
  directory("/r/d/s/t", id(5));
  file("/r/d/s/t/f", 3, id(6));
  // With the snapshot taken, removing s has to clear the identity entries of s and t as well as
  // metadata that belongs to a published folder.
  builder.snapshot();
  EXPECT_TRUE(builder.remove("/r/d/s"));
  EXPECT_FALSE(builder.mutableDirectoryByIdentity().contains(id(4)));
  EXPECT_FALSE(builder.mutableDirectoryByIdentity().contains(id(5)));
  EXPECT_EQ(builder.metadataStore().associationCount(), 0);
  EXPECT_EQ(builder.root().size, 0);
  expectCountersExact();
}

TEST_F(ScanBuilderTest, RemovingWhatTheLastSnapshotAlsoHoldsTakesNoNodeFromTheTracker) {
  file("/r/f", 10, id(3));
  file("/r/g", 10, id(4));
  builder.snapshot();
  // The reset makes the snapshot the reference: from here on the tracker counts only sealed nodes
  // that the snapshot lacks.
  builder.currentOnlyImmutableOwnershipTracker().reset();
  EXPECT_TRUE(builder.remove("/r/f"));
  // f is part of the snapshot and was never counted after the reset, so its removal has nothing to
  // subtract. h, which comes next, is counted once and taken out again.
  EXPECT_EQ(builder.currentOnlyImmutableOwnershipTracker().shape().nodeCount, 0U);
  file("/r/h", 10, id(5));
  EXPECT_EQ(builder.currentOnlyImmutableOwnershipTracker().shape().nodeCount, 1U);
  EXPECT_TRUE(builder.remove("/r/h"));
  EXPECT_EQ(builder.currentOnlyImmutableOwnershipTracker().shape().nodeCount, 0U);
}

TEST_F(ScanBuilderTest, SnapshotsShareWhatDidNotChange) {
  file("/r/a/b/f", 1, id(3));
  file("/r/c/g", 1, id(4));
  const IndexNode first = builder.snapshot();
  // The root, a, b and c are built; the two files were sealed when they were inserted and are
  // taken as they are.
  EXPECT_EQ(builder.lastConversionRebuiltNodeCount(), 4);
  EXPECT_EQ(builder.lastConversionChildReservationCount(), 4);
  const IndexNode second = builder.snapshot();
  EXPECT_TRUE(second.isSameNode(first));
  EXPECT_EQ(builder.lastConversionRebuiltNodeCount(), 0);
  EXPECT_EQ(builder.lastConversionChildReservationCount(), 0);

  file("/r/a/b/f2", 2, id(5));
  const IndexNode third = builder.snapshot();
  // The new file lies in b, so b, a and the root are rebuilt, while c is shared with the first
  // snapshot.
  EXPECT_EQ(builder.lastConversionRebuiltNodeCount(), 3);
  EXPECT_EQ(builder.lastConversionChildReservationCount(), 0);
  EXPECT_TRUE(third.children().find("c")->isSameNode(*first.children().find("c")));
  EXPECT_EQ(first.size(), 2);  // the first snapshot is left as it was
  EXPECT_EQ(third.size(), 4);

  EXPECT_TRUE(builder.remove("/r/a/b/f"));
  const IndexNode fourth = builder.snapshot();
  EXPECT_FALSE(fourth.children().find("a")->children().find("b")->children().find("f").has_value());
  // The 4 bytes lose the 1 byte of f, which leaves f2 with 2 and g with 1.
  EXPECT_EQ(fourth.size(), 3);
}

TEST_F(ScanBuilderTest, ASnapshotAfterOneInsertionIntoALargeTreeRebuildsOnlyThePathFromTheRoot) {
  // 40 directories of 25 subdirectories of 10 files each: about 11,000 nodes, all shells.
  for (int top = 0; top < 40; ++top) {
    for (int middle = 0; middle < 25; ++middle) {
      for (int leaf = 0; leaf < 10; ++leaf) {
        file("/r/t" + std::to_string(top) + "/m" + std::to_string(middle) + "/f" + std::to_string(leaf), 1);
      }
    }
  }
  builder.snapshot();
  // One root, 40 top folders and 1000 folders below them make 1041 nodes; the 10,000 files are
  // sealed already and do not count.
  EXPECT_EQ(builder.lastConversionRebuiltNodeCount(), 1 + 40 + 40 * 25);
  file("/r/t7/m3/new", 1);
  builder.snapshot();
  // The rebuilt nodes are m3, t7 and the root, however many siblings stand beside them.
  EXPECT_EQ(builder.lastConversionRebuiltNodeCount(), 3);  // depth 2 below the root, plus the root
  EXPECT_EQ(builder.lastConversionChildReservationCount(), 0);
}

TEST_F(ScanBuilderTest, ADirectorySealedAfterItWasPublishedIsPublishedWithItsMetadata) {
  directory("/r/g", id(2));
  directory("/r/g/p", id(3));
  directory("/r/g/p/d", id(4), 10, metadataOf(4));
  file("/r/g/p/d/f", 1, id(5));
  file("/r/other", 1, id(6));
  builder.snapshot();
  builder.currentOnlyImmutableOwnershipTracker().reset();

  // d has not changed since the snapshot, so sealing it leaves the nodes of g and p as published
  // too.
  ASSERT_TRUE(builder.completeDirectory("/r/g/p/d", id(4)));
  file("/r/other", 2, id(6));  // keeps the root busy, not the path to d
  const IndexNode published = builder.snapshot();
  // The tracker is reset again because the second snapshot is now the tree to compare with.
  builder.currentOnlyImmutableOwnershipTracker().reset();
  const IndexNodeView d = *published.children().find("g")->children().find("p")->children().find("d");
  // The next snapshot has to hold the very node the completion put in place, or the metadata bound
  // to it would not be found under the published one.
  EXPECT_TRUE(d.isSameNode(child({"g", "p", "d"})->sealed()));
  EXPECT_NE(builder.metadataStore().metadata(d), nullptr);

  EXPECT_TRUE(builder.remove("/r/g/p/d"));  // nothing to take from the tracker: d was published
  EXPECT_EQ(builder.saturatedOwnershipChangeCount(), 0U);
  expectCountersExact();
}

TEST_F(ScanBuilderTest, LookupsAnswerForFilesOnly) {
  directory("/r/d", id(2));
  file("/r/d/f", 10, id(3), 33);
  builder.insert("/r/d/l", 4, atSecond(34), NodeKind::symlink, nullptr, std::nullopt, std::nullopt,
                 ScanFileLinkMultiplicity::unknown);
  directory("/r/d/s", id(4));
  file("/r/d/s/g", 20, id(5));
  file("/r/d/s/h", 20);

  EXPECT_EQ(builder.mtime("/r/d/f"), atSecond(33));
  EXPECT_EQ(builder.mtime("/r/d"), std::nullopt);
  // A symlink has a date as well, but this lookup treats it like a directory and gives nothing.
  EXPECT_EQ(builder.mtime("/r/d/l"), std::nullopt);
  EXPECT_EQ(builder.mtime("/r"), std::nullopt);
  EXPECT_EQ(builder.fileSize("/r/d/f", id(3)), 10);
  // A size is given only if both device and inode match, which keeps a caller from taking the size
  // of another file at the same path.
  EXPECT_EQ(builder.fileSize("/r/d/f", HardlinkID{1, 4}), std::nullopt);
  EXPECT_EQ(builder.fileSize("/r/d/f", HardlinkID{2, 3}), std::nullopt);
  // A file without identity matches no question, not even one with a zero device and inode.
  EXPECT_EQ(builder.fileSize("/r/d/s/h", HardlinkID{0, 0}), std::nullopt);  // a file without identity

  ASSERT_TRUE(builder.completeDirectory("/r/d/s", id(4)));  // lookups reach into sealed nodes too
  const auto paths = builder.indexedPaths("/r/d");
  std::vector<IndexedFilesystemPath> files = paths.files;
  // The files are sorted first, so the test does not depend on the order they are listed in; the
  // directories below are expected parent first.
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
  EXPECT_EQ(files, (std::vector<IndexedFilesystemPath>{
                       {"/r/d/f", id(3)}, {"/r/d/s/g", id(5)}, {"/r/d/s/h", std::nullopt}}));
  EXPECT_EQ(paths.directories,
            (std::vector<IndexedFilesystemPath>{{"/r/d", id(2)}, {"/r/d/s", id(4)}}));
  // Asking for the root itself gives nothing, although the tree below it holds files.
  EXPECT_TRUE(builder.indexedPaths("/r").files.empty());
  EXPECT_TRUE(builder.indexedPaths("/r").directories.empty());
  EXPECT_TRUE(builder.indexedPaths("/r/missing").files.empty());
}

TEST_F(ScanBuilderTest, FinalizeHandsOverTheTreeAndTheStore) {
  file("/r/f", 10, id(3), 10, metadataOf(3));
  const IndexNode snapshot = builder.snapshot();
  auto [root, store] = builder.finalize();
  // Nothing was edited after the snapshot, so finalizing hands over the same node instead of
  // building another.
  EXPECT_TRUE(root.isSameNode(snapshot));
  EXPECT_NE(store.metadata(*root.children().find("f")), nullptr);
  EXPECT_TRUE(builder.isFinalized());
  // Lookups keep working after the hand-over; only edits, snapshots and a second finalize end the
  // process.
  EXPECT_EQ(builder.mtime("/r/f"), atSecond(10));
  EXPECT_EQ(builder.metadataSnapshot().associationCount(), 1);
}

TEST(ScanBuilderDeathTest, AFinalizedBuilderTakesNoFurtherEdits) {
  // EXPECT_DEATH runs its statement in a child process, so each case makes and finalizes a builder
  // of its own there. The text given must appear in the error output of the dying process.
  const auto finalized = [] {
    auto builder = std::make_unique<ScanBuilder>("/r", std::nullopt, nullptr, std::nullopt, Policy::disabled());
    builder->finalize();
    return builder;
  };
  EXPECT_DEATH(finalized()->insert("/r/f", 1, atSecond(1), NodeKind::file, nullptr, std::nullopt, std::nullopt,
                                   ScanFileLinkMultiplicity::single),
               "finalized");
  EXPECT_DEATH(finalized()->remove("/r/f"), "finalized");
  EXPECT_DEATH(finalized()->completeDirectory("/r/d", id(1)), "finalized");
  EXPECT_DEATH(finalized()->snapshot(), "finalized");
  EXPECT_DEATH(finalized()->finalize(), "finalized");
}

}  // namespace
}  // namespace quorrel
