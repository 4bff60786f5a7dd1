#include "core/documents/baseline/BaselineRecordTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace quorrel {
namespace {

const SharedRootIdentity kRoot = std::make_shared<const FilesystemRootIdentity>("device:1|root-inode:2");

// Adds and keys a record of inode `inode` on device 7 (stable), or, for a path, of that path;
// `links` tells records of one key apart.
void fileRecord(BaselineRecordTable& table, std::uint64_t inode, std::uint32_t links,
                std::optional<std::string> path = std::nullopt) {
  FilesystemItemMetadata& record = table.add();
  record.identity.sharedRootIdentity = kRoot;
  if (path) {
    record.identity.fallbackPath = std::move(path);
    record.identity.observationGeneration = inode;
  } else {
    record.identity.device = 7;
    record.identity.inode = inode;
  }
  record.linkCount = links;
  table.keyLast(record.identity.metadataKey());
}

FilesystemMetadataKey stableKey(std::uint64_t inode) { return {StableFilesystemItemKey{7, inode, std::nullopt}}; }

TEST(BaselineRecordTableTest, FindsEveryKeyThroughRegrowthAndKeepsTheLaterRecordOfAKey) {
  // Never reserved, so the slots regrow as they are filed, in two rounds; every tenth inode comes
  // again, at once and one round later.
  auto table = std::make_unique<BaselineRecordTable>();
  constexpr std::uint64_t kInodes = 20'000;
  for (std::uint64_t inode = 0; inode < kInodes; ++inode) {
    fileRecord(*table, inode, inode % 10 == 0 ? 3 : 1);
    if (inode % 10 == 0) {
      fileRecord(*table, inode, 2);
    }
    if (inode == kInodes / 2) {
      table->fileKeyed();
      EXPECT_EQ(table->size(), kInodes / 2 + 1);
    }
  }
  fileRecord(*table, 10, 4);
  fileRecord(*table, 5, 1, "a/b");  // a path key with the numbers of a stable one
  table->fileKeyed();
  EXPECT_EQ(table->size(), kInodes + 1);
  for (std::uint64_t inode = 0; inode < kInodes; ++inode) {
    const SharedItemMetadata record = table->find(stableKey(inode));
    ASSERT_NE(record, nullptr) << inode;
    EXPECT_EQ(record->identity.inode, inode);
    EXPECT_EQ(record->linkCount, inode == 10 ? 4U : inode % 10 == 0 ? 2U : 1U) << inode;
  }
  EXPECT_EQ(table->find(stableKey(kInodes)), nullptr);
  EXPECT_EQ(table->find({FilesystemMetadataKey::PathFallback{"a/b", 6}}), nullptr);
  const SharedItemMetadata path = table->find({FilesystemMetadataKey::PathFallback{"a/b", 5}});
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->identity.fallbackPath, "a/b");

  table.reset();  // a record handed out keeps the records alive
  EXPECT_EQ(path->identity.fallbackPath, "a/b");
}

TEST(BaselineRecordTableTest, TablesAreEqualWhenTheirKeysHoldEqualRecordsInAnyOrder) {
  BaselineRecordTable empty;
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(empty.find(stableKey(1)), nullptr);

  BaselineRecordTable forward;
  BaselineRecordTable backward;
  forward.reserve(2);
  fileRecord(forward, 1, 1);
  fileRecord(forward, 2, 1);
  fileRecord(backward, 2, 1);
  fileRecord(backward, 1, 3);
  forward.fileKeyed();
  backward.fileKeyed();
  EXPECT_NE(forward, backward);
  fileRecord(backward, 1, 1);  // now the same records, filed in another order
  backward.fileKeyed();
  EXPECT_EQ(forward, backward);
  fileRecord(backward, 3, 1);
  backward.fileKeyed();
  EXPECT_NE(forward, backward);
  EXPECT_NE(forward, empty);
}

}  // namespace
}  // namespace quorrel
