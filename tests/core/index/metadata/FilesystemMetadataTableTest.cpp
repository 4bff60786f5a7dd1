/*
 * Checks a table that binds node storage to metadata records and gives a record back by node or
 * counts the bindings of a key. Nodes can share a record through an equal key, and transfer and
 * unbind move or release single bindings. The tests compare what they read by content, not by
 * pointer. They cover unusual field values, many device and generation pairs, a long random run
 * against plain maps, and the references a table holds on its nodes.
 */
#include "core/index/metadata/FilesystemMetadataTable.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "tests/core/index/tree/IndexTestSupport.h"

namespace quorrel {
namespace {

using testing::file;

// Each call makes a new instance, so two calls with the same text give roots that differ only by
// address.
SharedRootIdentity tableTestRoot(const std::string& text = "device:1|root-inode:2") {
  return std::make_shared<const FilesystemRootIdentity>(text);
}

// Returns a record that can still be changed, so a test can adjust its fields before binding it.
// Device 7 must match the key used in the random test.
std::shared_ptr<FilesystemItemMetadata> tableTestRecord(const SharedRootIdentity& root, std::uint64_t inode) {
  auto record = std::make_shared<FilesystemItemMetadata>();
  record->identity = {root, 7, inode, std::nullopt, std::nullopt, 0};
  return record;
}

// Each node's record as it was bound, with the fields record equality leaves out.
void expectReadBackAsGiven(const FilesystemMetadataTable& table, const std::vector<IndexNode>& nodes,
                           const std::vector<SharedItemMetadata>& records) {
  for (std::size_t index = 0; index < records.size(); ++index) {
    const SharedItemMetadata read = table.metadata(nodes[index].storage());
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_NE(read, nullptr) << index;
    EXPECT_EQ(*read, *records[index]) << index;
    EXPECT_EQ(read->identity.device, records[index]->identity.device) << index;
    EXPECT_EQ(read->identity.observationGeneration, records[index]->identity.observationGeneration) << index;
    // Roots are compared by their text, so the table may hand back another instance.
    EXPECT_EQ(read->identity.sharedRootIdentity->rawValue(), records[index]->identity.sharedRootIdentity->rawValue());
  }
}

TEST(FilesystemMetadataTable, EveryKindOfRecordReadsBackAsGiven) {
  const SharedRootIdentity root = tableTestRoot();
  auto full = tableTestRecord(root, 1);
  full->identity.observationGeneration = 9;
  full->logicalSize = -3;
  full->creationDate = testing::at(-1);
  // The fraction is 123,456,789 nanoseconds, so rounding to microseconds on the way would change
  // the value.
  full->accessDate = Timestamp(std::chrono::nanoseconds(1'600'000'000'123'456'789));
  full->linkCount = UINT32_MAX;
  full->permissions = 07777;
  full->residency = FilesystemItemResidency::offline;
  full->completeness = FilesystemMetadataCompleteness::complete;
  // Zero and the epoch are set values here and must not read back as missing, while the access
  // date is left unset for contrast.
  auto zeroes = tableTestRecord(root, 2);
  zeroes->logicalSize = 0;
  zeroes->creationDate = Timestamp{};
  zeroes->linkCount = 0;
  zeroes->permissions = 0;
  auto generation = tableTestRecord(root, 3);
  // The filesystem generation is part of the stable key, next to device and inode.
  generation->identity.filesystemGeneration = 4;
  auto byPath = tableTestRecord(root, 0);
  byPath->identity = {root, std::nullopt, std::nullopt, std::nullopt, "/a/b", 5};
  auto foreign = tableTestRecord(tableTestRoot("path:/elsewhere"), 6);
  auto lateGeneration = tableTestRecord(root, 7);
  // This generation needs the full 64 bits, so a narrower field would cut it off.
  lateGeneration->identity.observationGeneration = 0x9E3779B97F4A7C15ULL;
  auto sameText = tableTestRecord(tableTestRoot(), 8);

  FilesystemMetadataTable table;
  std::vector<IndexNode> nodes;
  const std::vector<SharedItemMetadata> records{full, zeroes, generation, byPath, foreign, lateGeneration, sameText};
  for (const SharedItemMetadata& record : records) {
    nodes.push_back(file("f", 1));
    table.bind(nodes.back().storage(), record);
  }
  expectReadBackAsGiven(table, nodes, records);
  // One record of the seven is keyed by path, and "/a/b" has 4 bytes.
  EXPECT_EQ(table.pathKeyCount(), 1);
  EXPECT_EQ(table.pathKeyUTF8ByteCount(), 4U);
}

// Records share their device and observation generation where they can; past the most the table
// keeps apart, a record of yet another pair is kept as given, and every one reads back as given.
TEST(FilesystemMetadataTable, RecordsOfManyDevicesAndGenerationsReadBackAsGiven) {
  const SharedRootIdentity root = tableTestRoot();
  FilesystemMetadataTable table;
  std::vector<IndexNode> nodes;
  std::vector<SharedItemMetadata> records;
  for (std::uint64_t index = 0; index < 1500; ++index) {
    auto record = tableTestRecord(root, 100 + index);
    // No pair of device and generation repeats. Indexes 2 and 3 share generation 1 but have
    // devices 9 and 7, so 1500 records give 1500 pairs over 750 generations.
    record->identity.device = 7 + index % 3;
    record->identity.observationGeneration = index / 2;
    record->logicalSize = static_cast<std::int64_t>(index);
    records.push_back(record);
    nodes.push_back(file("f", 1));
    table.bind(nodes.back().storage(), record);
  }
  expectReadBackAsGiven(table, nodes, records);
  for (const SharedItemMetadata& record : records) {
    EXPECT_EQ(table.bindingCount(record->identity.metadataKey()), 1U) << record->identity.observationGeneration;
  }
}

// Random binds, moves and releases over a few hundred nodes and fewer inodes (so hard links,
// replaced records and emptied index runs all occur), checked against plain maps.
TEST(FilesystemMetadataTable, ManyChangesAgreeWithAPlainModel) {
  const SharedRootIdentity root = tableTestRoot();
  std::vector<IndexNode> nodes;
  for (int index = 0; index < 300; ++index) {
    nodes.push_back(file("f", 1));
  }
  FilesystemMetadataTable table;
  std::map<std::size_t, std::uint64_t> inodeOfNode;
  std::map<std::uint64_t, std::int64_t> sizeOfInode;
  // The fixed seed gives the same sequence on each run, so a failing step can be reproduced.
  std::mt19937 random(47);
  const auto checkAll = [&] {
    // Counts the nodes per inode as read from the table. The record count must equal the number of
    // inodes seen here, so a record kept after its last node would show.
    std::map<std::uint64_t, std::uint32_t> bound;
    for (std::size_t node = 0; node < nodes.size(); ++node) {
      const SharedItemMetadata read = table.metadata(nodes[node].storage());
      const auto expected = inodeOfNode.find(node);
      ASSERT_EQ(read != nullptr, expected != inodeOfNode.end()) << node;
      if (read) {
        ASSERT_EQ(read->identity.inode, expected->second);
        ASSERT_EQ(read->logicalSize, sizeOfInode.at(expected->second));
        ++bound[expected->second];
      }
    }
    ASSERT_EQ(table.recordCount(), bound.size());
    ASSERT_EQ(table.bindingCount(), inodeOfNode.size());
    for (const auto& [inode, count] : bound) {
      ASSERT_EQ(table.bindingCount({StableFilesystemItemKey{7, inode, std::nullopt}}), count);
    }
  };
  for (int step = 0; step < 20'000; ++step) {
    const std::size_t node = random() % nodes.size();
    const std::size_t other = random() % nodes.size();
    switch (random() % 4) {
      case 0:
      case 1: {
        // With 150 inodes for 300 nodes, several nodes often share one.
        const std::uint64_t inode = random() % 150;
        auto record = tableTestRecord(root, inode);
        record->logicalSize = step;
        table.bind(nodes[node].storage(), record);
        inodeOfNode[node] = inode;
        // Binding replaces the record for every node on this inode, so the model keeps the size by
        // inode and not by node. Sizes of inodes without nodes stay in the map and are overwritten
        // at the next bind.
        sizeOfInode[inode] = step;
        break;
      }
      case 2:
        if (node != other) {
          // In about one case of four the binding is dropped instead of moved. The source loses it
          // either way.
          const bool keep = random() % 4 != 0;
          table.transfer(nodes[node].storage(), nodes[other].storage(), keep);
          // If the source has no binding, the target keeps its own. The target is written before
          // the erase, because erasing ends the life of the iterator that moved holds.
          if (const auto moved = inodeOfNode.find(node); moved != inodeOfNode.end()) {
            if (keep) {
              inodeOfNode[other] = moved->second;
            }
            inodeOfNode.erase(node);
          }
        }
        break;
      default:
        table.unbind(nodes[node].storage());
        inodeOfNode.erase(node);
        break;
    }
    // Runs at step 0 and then every 1000 steps; the call after the loop covers the last 999.
    if (step % 1000 == 0) {
      checkAll();
    }
  }
  checkAll();
}

TEST(FilesystemMetadataTable, BoundNodesAreHeldByEveryCopy) {
  const IndexNode node = file("f", 1);
  FilesystemMetadataTable table;
  table.bind(node.storage(), tableTestRecord(tableTestRoot(), 1));
  {
    FilesystemMetadataTable copy = table;
    // The original lets go of the node, but the copy has its own reference, which passes on to the
    // moved table.
    table.unbind(node.storage());
    const FilesystemMetadataTable moved = std::move(copy);
    EXPECT_FALSE(node.storage().isUniquelyReferenced());
    EXPECT_EQ(moved.metadata(node.storage())->identity.inode, 1U);
  }
  // Both tables are destroyed by now. A reference left over from the copy or the move would keep
  // the storage shared.
  EXPECT_TRUE(node.storage().isUniquelyReferenced());
}

}  // namespace
}  // namespace quorrel
