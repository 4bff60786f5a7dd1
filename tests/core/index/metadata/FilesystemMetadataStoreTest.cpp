/*
 * Exercises the store that binds index nodes to metadata records, where nodes whose records have
 * the same key share one record. A record stays as long as a node is bound to its key, and the
 * root identity is cleared with the last record. Observation counts run beside the bindings and
 * are fed by recordObservation and by the constructor when it gets a root node. Snapshots carry
 * both from one store to another, where merge adds them and replace starts over from them.
 */
#include "core/index/metadata/FilesystemMetadataStore.h"

#include <gtest/gtest.h>

#include "tests/core/index/tree/IndexTestSupport.h"
#include "core/index/metadata/HeapStringBytes.h"

namespace quorrel {
namespace {

using testing::directory;
using testing::file;
using Policy = FilesystemMetadataCapturePolicy;

class FilesystemMetadataStoreTest : public ::testing::Test {
 protected:
  SharedRootIdentity root = std::make_shared<const FilesystemRootIdentity>("device:1|root-inode:2");
  FilesystemMetadataStore store{nullptr, nullptr, Policy::unbounded()};

  // Builds a record keyed by device 1 and the given inode. A null identity stands for the
  // fixture's root, so tests pass one only when they need another root or another instance.
  SharedItemMetadata stable(std::uint64_t inode, std::int64_t logicalSize = 0, SharedRootIdentity identity = nullptr) {
    auto record = std::make_shared<FilesystemItemMetadata>();
    record->identity = {identity ? identity : root, 1, inode, std::nullopt, std::nullopt, 1};
    record->logicalSize = logicalSize;
    return record;
  }
  // Leaves device and inode unset, so the record is keyed by its path and generation 3.
  SharedItemMetadata byPath(const std::string& path) {
    auto record = std::make_shared<FilesystemItemMetadata>();
    record->identity = {root, std::nullopt, std::nullopt, std::nullopt, path, 3};
    return record;
  }
  // Must name the same device as stable does. Otherwise lookups would miss, and checks that expect
  // a count of 0 would pass for the wrong reason.
  static FilesystemMetadataKey keyOf(std::uint64_t inode) {
    return {StableFilesystemItemKey{1, inode, std::nullopt}};
  }
};

TEST_F(FilesystemMetadataStoreTest, AssociatingTwiceKeepsOneBinding) {
  const IndexNode node = file("f", 1);
  store.associate(stable(5), node);
  // This is a new record object with the same key for the same node, so it must not count as a
  // second reference.
  store.associate(stable(5), node);
  EXPECT_EQ(store.associationCount(), 1);
  EXPECT_EQ(store.bindingCount(keyOf(5)), 1);
  EXPECT_FALSE(store.hasMultipleReferenceEntry(keyOf(5)));
  EXPECT_EQ(store.rootIdentity(), root);
}

TEST_F(FilesystemMetadataStoreTest, HardLinksShareOneRecordUntilTheLastNodeGoes) {
  const IndexNode first = file("a", 1);
  const IndexNode second = file("b", 1);
  store.associate(stable(9, 100), first);
  // The later record replaces the shared one, so the first node now reads 200 as well.
  store.associate(stable(9, 200), second);
  EXPECT_EQ(store.recordCount(), 1U);
  EXPECT_EQ(store.bindingCount(keyOf(9)), 2);
  EXPECT_EQ(store.metadata(first)->logicalSize, 200);
  EXPECT_EQ(store.metadata(second)->logicalSize, 200);

  // Going from two bindings to one drops the entry for multiple references, while the record stays
  // for the node that is left.
  store.removeAssociations(first);
  EXPECT_FALSE(store.hasMultipleReferenceEntry(keyOf(9)));
  EXPECT_EQ(store.metadata(second)->logicalSize, 200);
  store.removeAssociations(second);
  EXPECT_EQ(store.recordCount(), 0U);
  EXPECT_EQ(store.rootIdentity(), nullptr);
}

TEST_F(FilesystemMetadataStoreTest, RebindingANodeReleasesItsEarlierKey) {
  const IndexNode node = file("f", 1);
  store.associate(stable(1), node);
  // The node was the last one bound to inode 1, so that record goes when the node takes its new
  // key.
  store.associate(stable(2), node);
  EXPECT_EQ(store.recordCount(), 1U);
  EXPECT_EQ(store.metadata(node)->identity.inode, 2U);
  EXPECT_EQ(store.bindingCount(keyOf(1)), 0);
}

TEST_F(FilesystemMetadataStoreTest, PathKeysAccountTheirBytesByTheStringRule) {
  const IndexNode a = file("a", 1);
  const IndexNode b = file("b", 1);
  store.associate(byPath("/fifteen-bytes/"), a);
  EXPECT_EQ(store.fallbackPathKeyCount(), 1);
  EXPECT_EQ(store.fallbackPathKeyUTF8ByteCount(), 15U);
  EXPECT_EQ(store.fallbackPathKeyEstimatedBytes(), 0U);
  store.associate(byPath("/sixteen-bytes-/"), b);
  // The two paths have 15 and 16 bytes, 31 together. The shorter one needs no heap block, so the
  // estimate below is the longer one's alone.
  EXPECT_EQ(store.fallbackPathKeyUTF8ByteCount(), 31U);
  EXPECT_EQ(store.fallbackPathKeyEstimatedBytes(), estimatedHeapStringBytes(16));
  // Keeps the comparison above from passing with 0 on both sides.
  EXPECT_GT(estimatedHeapStringBytes(16), 0U);

  store.removeAssociations(a);
  store.removeAssociations(b);
  EXPECT_EQ(store.fallbackPathKeyCount(), 0);
  // Removal must subtract by the same rule as adding, or a remainder would stay here.
  EXPECT_EQ(store.fallbackPathKeyEstimatedBytes(), 0U);
}

TEST_F(FilesystemMetadataStoreTest, ABindingMovesToANodeOfTheSameKindOnly) {
  const IndexNode oldFile = file("f", 1);
  const IndexNode newFile = file("f", 2);
  const IndexNode newDirectory = directory("f");
  store.associate(stable(4), oldFile);
  store.transferAssociation(oldFile, newFile);
  EXPECT_EQ(store.metadata(oldFile), nullptr);
  EXPECT_EQ(store.metadata(newFile)->identity.inode, 4U);

  // A file's binding does not pass to a directory. It is not left on the old node either, so the
  // record loses its last reference and goes.
  store.transferAssociation(newFile, newDirectory);
  EXPECT_EQ(store.metadata(newDirectory), nullptr);
  EXPECT_EQ(store.recordCount(), 0U);
}

TEST_F(FilesystemMetadataStoreTest, MovingOntoANodeWithTheSameKeyMergesTheReferences) {
  const IndexNode a = file("a", 1);
  const IndexNode b = file("b", 1);
  store.associate(stable(4), a);
  store.associate(stable(4), b);
  store.transferAssociation(a, b);
  // Both nodes had the same key, so two references become one. A count left at 2 would keep the
  // record after b is removed.
  EXPECT_EQ(store.bindingCount(keyOf(4)), 1);
  EXPECT_EQ(store.associationCount(), 1);
}

TEST_F(FilesystemMetadataStoreTest, TheRootObservationFollowsThePolicy) {
  const IndexNode rootNode = directory("/");
  // The constructor itself records one observation for a root node that comes without metadata,
  // and the policy decides its kind. The store is a temporary, so the lambda returns the counts by
  // value.
  const auto countsFor = [&](Policy policy) { return FilesystemMetadataStore(&rootNode, nullptr, policy).coverage(); };
  // A budget of 0 is already used up by the root, hence budget exceeded.
  const auto bounded = countsFor(Policy::bounded(0));
  EXPECT_EQ(bounded.observationCount, 1);
  EXPECT_EQ(bounded.budgetExceededObservationCount, 1);
  EXPECT_EQ(countsFor(Policy::disabled()).policyDisabledObservationCount, 1);
  EXPECT_EQ(countsFor(Policy::unbounded()).unavailableObservationCount, 1);

  // With metadata at hand the root counts as captured, even under the disabled policy.
  const FilesystemMetadataStore captured(&rootNode, stable(2), Policy::disabled());
  EXPECT_EQ(captured.coverage().observationCount, 1);
  EXPECT_EQ(captured.coverage().capturedAssociationCount, 1);
  EXPECT_EQ(captured.coverage().policyDisabledObservationCount, 0);
}

TEST_F(FilesystemMetadataStoreTest, SnapshotsAreIndependentValues) {
  const IndexNode node = file("f", 1);
  store.associate(stable(1), node);
  const FilesystemMetadataSnapshot snapshot = store.snapshot();
  // The snapshot must keep its binding when the store drops the same node, so the two may not
  // share changeable state.
  store.removeAssociations(node);
  EXPECT_EQ(snapshot.associationCount(), 1);
  EXPECT_EQ(snapshot.metadata(node)->identity.inode, 1U);
  EXPECT_EQ(store.metadata(node), nullptr);
  EXPECT_EQ(store.snapshotCreationCount(), 1);
  EXPECT_EQ(FilesystemMetadataSnapshot::empty().coverage.policy, Policy::disabled());
}

TEST_F(FilesystemMetadataStoreTest, MergingSkipsAnotherRootAndEmptySnapshots) {
  FilesystemMetadataStore other(nullptr, nullptr, Policy::unbounded());
  other.recordObservation(FilesystemMetadataCaptureDisposition::unavailable);
  store.merge(other.snapshot());
  EXPECT_EQ(store.coverage().observationCount, 0);  // no records, no bindings: nothing at all

  const IndexNode mine = file("m", 1);
  store.associate(stable(1), mine);
  const auto foreignRoot = std::make_shared<const FilesystemRootIdentity>("device:9|root-inode:9");
  const IndexNode theirs = file("t", 1);
  other.associate(stable(2, 0, foreignRoot), theirs);
  // The snapshot now has a record and a binding, but its root differs from the store's. It is
  // skipped whole: its one observation is not added either.
  store.merge(other.snapshot());
  EXPECT_EQ(store.metadata(theirs), nullptr);
  EXPECT_EQ(store.coverage().observationCount, 0);

  FilesystemMetadataStore sameRoot(nullptr, nullptr, Policy::unbounded());
  sameRoot.recordObservation(FilesystemMetadataCaptureDisposition::captured);
  // This root is another instance with the same text, which is enough for the merge to accept it.
  sameRoot.associate(stable(3, 0, std::make_shared<const FilesystemRootIdentity>(root->rawValue())), theirs);
  store.merge(sameRoot.snapshot());
  EXPECT_EQ(store.metadata(theirs)->identity.sharedRootIdentity, root);  // rebound to the store's root
  // The one observation comes from the merged snapshot. Associating a node does not record an
  // observation by itself.
  EXPECT_EQ(store.coverage().observationCount, 1);
}

TEST_F(FilesystemMetadataStoreTest, ReplacingDropsUnboundRecordsAndRecountsEverything) {
  FilesystemMetadataStore source(nullptr, nullptr, Policy::bounded(7));
  const IndexNode kept = file("k", 1);
  const IndexNode dropped = file("d", 1);
  source.associate(byPath("/a/long/path/kept-by-k"), kept);
  source.associate(stable(8), dropped);
  source.recordObservation(FilesystemMetadataCaptureDisposition::budgetExceeded);
  // Released before the snapshot is taken, so the node and its record must not appear after the
  // replacement.
  source.removeAssociations(dropped);
  const FilesystemMetadataSnapshot snapshot = source.snapshot();

  store.replace(snapshot);
  EXPECT_EQ(store.recordCount(), 1U);
  EXPECT_EQ(store.metadata(dropped), nullptr);
  EXPECT_NE(store.metadata(kept), nullptr);
  EXPECT_EQ(store.fallbackPathKeyCount(), 1);
  // Replacing also takes over the snapshot's policy; the store itself was built as unbounded.
  EXPECT_EQ(store.capturePolicy(), Policy::bounded(7));
  EXPECT_EQ(store.coverage().budgetExceededObservationCount, 1);
  EXPECT_EQ(store.snapshotReplacementRebuildCount(), 1);
}

}  // namespace
}  // namespace quorrel
