/*
 * Drives an index through path-based replacements and removals and checks the resulting tree, its
 * totals and the metadata kept beside it. An edit puts new nodes in place of the changed node's
 * ancestors, so a copy of an earlier root keeps showing the earlier tree. Metadata is tied to
 * nodes, which means it has to be carried over to those new ancestors. Where nothing may be
 * rebuilt, isSameNode checks node identity rather than equal contents.
 */
#include "core/index/Index.h"

#include <gtest/gtest.h>

#include <chrono>

#include "tests/core/index/tree/IndexTestSupport.h"

namespace quorrel {
namespace {

using testing::directory;
using testing::file;

class IndexTest : public ::testing::Test {
 protected:
  SharedRootIdentity rootIdentity = std::make_shared<const FilesystemRootIdentity>("device:1|root-inode:2");

  // Each call makes a new object, so tests compare contents or the inode number, not pointers;
  // only the root identity is shared.
  SharedItemMetadata record(std::uint64_t inode) const {
    auto metadata = std::make_shared<FilesystemItemMetadata>();
    metadata->identity = {rootIdentity, 1, inode, std::nullopt, std::nullopt, 1};
    metadata->completeness = FilesystemMetadataCompleteness::complete;
    return metadata;
  }
};

TEST_F(IndexTest, ANewIndexHasAnEmptyRootNamedByItsPath) {
  const auto before = std::chrono::system_clock::now();
  Index index("/data", record(2), FilesystemMetadataCapturePolicy::unbounded());
  EXPECT_EQ(index.root().name(), "/data");
  EXPECT_EQ(index.root().kind(), NodeKind::directory);
  EXPECT_EQ(index.root().fileCount(), 0);
  EXPECT_EQ(index.root().size(), 0);
  EXPECT_GE(index.root().mtime(), before);
  ASSERT_NE(index.metadata("/data"), nullptr);
  EXPECT_EQ(*index.metadata("/data"), *index.metadataStore().metadata(index.root()));
  EXPECT_EQ(index.metadataCoverage().observationCount, 1);
  EXPECT_EQ(index.metadataCoverage().capturedAssociationCount, 1);
}

TEST_F(IndexTest, ReplacingASubtreeBuildsTheMissingPathAndKeepsOlderRoots) {
  Index index("/data", nullptr, FilesystemMetadataCapturePolicy::disabled());
  index.replaceSubtree("/data/a", directory("a"), std::nullopt);
  // Taken while a is still empty. The edits below must leave this copy at size 0 with no children
  // under a.
  const IndexNode earlier = index.root();
  index.replaceSubtree("/data/a/f", file("f", 10), std::nullopt);

  IndexNode sub = directory("s");
  sub.addChild(file("g", 5));
  const auto before = std::chrono::system_clock::now();
  index.replaceSubtree("/data/a/f/s", sub, std::nullopt);  // below a file: the file becomes a directory
  const std::optional<IndexNodeView> f = index.root().children().find("a")->children().find("f");
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(f->kind(), NodeKind::directory);
  EXPECT_GE(f->mtime(), before);
  // f loses its 10 bytes on becoming a directory, so only g is left: 5 bytes, 1 file.
  EXPECT_EQ(index.root().size(), 5);
  EXPECT_EQ(index.root().fileCount(), 1);
  EXPECT_EQ(earlier.size(), 0);
  EXPECT_EQ(earlier.children().find("a")->children().size(), 0U);

  // A path outside /data is ignored and leaves the totals as they were.
  index.replaceSubtree("/elsewhere/x", file("x", 1), std::nullopt);
  EXPECT_EQ(index.root().size(), 5);
}

TEST_F(IndexTest, ReplacingTheRootReplacesTreeAndMetadata) {
  Index index("/data", record(2), FilesystemMetadataCapturePolicy::unbounded());
  IndexNode newRoot = directory("/data");
  newRoot.addChild(file("f", 3));
  index.replaceSubtree("/data", newRoot, std::nullopt);
  // The given node itself becomes the root. With no snapshot passed, the former root's record goes
  // and the capture policy becomes disabled, whereas a replacement further down leaves the records
  // of other nodes in place.
  EXPECT_TRUE(index.root().isSameNode(newRoot));
  EXPECT_EQ(index.metadataStore().recordCount(), 0U);
  EXPECT_EQ(index.metadataCoverage().policy, FilesystemMetadataCapturePolicy::disabled());
  EXPECT_EQ(index.metadataCoverage().observationCount, 0);
}

TEST_F(IndexTest, MetadataFollowsRebuiltAncestorsAndLeavesWithRemovedNodes) {
  Index index("/data", nullptr, FilesystemMetadataCapturePolicy::unbounded());
  index.replaceSubtree("/data/a", directory("a"), std::nullopt);
  index.replaceSubtree("/data/a/f", file("f", 1), std::nullopt);
  // Associations belong to nodes, so both nodes are fetched from the current root after the last
  // replacement; an ancestor taken earlier would be one that has since been rebuilt.
  index.metadataStore().associate(record(10), *index.root().children().find("a"));
  index.metadataStore().associate(record(11), *index.root().children().find("a")->children().find("f"));

  index.replaceSubtree("/data/a/g", file("g", 2), std::nullopt);  // rebuilds root and a
  EXPECT_EQ(index.metadata("/data/a")->identity.inode, 10U);
  EXPECT_EQ(index.metadata("/data/a/f")->identity.inode, 11U);

  // With false the removed node's record is dropped; with true, as for h below, it stays reachable
  // through the returned node.
  const auto removed = index.removeSubtree("/data/a/f", false);
  ASSERT_TRUE(removed.has_value());
  EXPECT_EQ(index.metadata("/data/a/f"), nullptr);
  EXPECT_EQ(index.metadataStore().metadata(*removed), nullptr);
  EXPECT_EQ(index.metadata("/data/a")->identity.inode, 10U);

  index.replaceSubtree("/data/a/h", file("h", 2), std::nullopt);
  index.metadataStore().associate(record(12), *index.root().children().find("a")->children().find("h"));
  const auto kept = index.removeSubtree("/data/a/h", true);
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(index.metadataStore().metadata(*kept)->identity.inode, 12U);
}

TEST_F(IndexTest, RemovingTheRootOrSomethingOutsideChangesNothing) {
  Index index("/data", nullptr, FilesystemMetadataCapturePolicy::disabled());
  index.replaceSubtree("/data/f", file("f", 1), std::nullopt);
  const IndexNode before = index.root();
  EXPECT_FALSE(index.removeSubtree("/data", false).has_value());
  EXPECT_FALSE(index.removeSubtree("/other/f", false).has_value());
  EXPECT_FALSE(index.removeSubtree("/data/missing", false).has_value());
  // The same root node, not just an equal tree: a removal that finds nothing must not rebuild the
  // path.
  EXPECT_TRUE(index.root().isSameNode(before));
  EXPECT_EQ(index.metadata("/other"), nullptr);
}

TEST_F(IndexTest, MergedSnapshotMetadataArrivesWithAReplacedSubtree) {
  Index index("/data", nullptr, FilesystemMetadataCapturePolicy::unbounded());
  const IndexNode sub = file("f", 4);
  FilesystemMetadataStore built(nullptr, nullptr, FilesystemMetadataCapturePolicy::unbounded());
  built.recordObservation(FilesystemMetadataCaptureDisposition::captured);
  built.associate(record(40), sub);
  index.replaceSubtree("/data/f", sub, built.snapshot());
  EXPECT_EQ(index.metadata("/data/f")->identity.inode, 40U);
  // recordObservation is called once here, yet two are expected: the total includes one that the
  // test does not report itself.
  EXPECT_EQ(index.metadataCoverage().observationCount, 2);
}

}  // namespace
}  // namespace quorrel
