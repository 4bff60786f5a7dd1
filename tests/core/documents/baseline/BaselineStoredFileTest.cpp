/*
 * Checks a baseline file pinned as hex against one scan, in both directions. The scan built here
 * must encode to exactly those bytes, and the bytes, taken from the pinned text and not from the
 * encoder's output, must give back the tree, totals and records. Reader and writer are thus held
 * to the same fixed data separately. The scan, the pinned bytes and the expected tree have to stay
 * in step.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "core/documents/baseline/BaselineCodec.h"
#include "tests/core/index/tree/IndexTestSupport.h"

namespace quorrel {
namespace {

using testing::directory;
using testing::file;

// A starting scan as the app writes it today: a folder "r" holding "a" with every field of a record,
// "b" a hard link of it, "c" known only by a path that is not UTF-8, "d" of another root, "e"
// without a record, and "s" holding the link "l". The bytes are pinned: files already on disk must
// read back the same whatever the reader or writer become.
constexpr std::string_view kStoredHex =
    "5152424153450002000000d0f04cda410618016405312e322e33156465766963653a"
    "317c726f6f742d696e6f64653a3201640b01020301720018000601610109f70f0207"
    "28030c090000200084d7d74100000000000014c002a40302000162010af70f020728"
    "030c090000200084d7d74100000000000014c002a403020001630103190106722f63"
    "00c5bf0400016401018310010f706174683a2f656c73657768657265072900016501"
    "010000017300000001016c02000000";

// Turns each pair of digits into one byte, so "ff" becomes 255 and is stored as the char with
// those bits. An odd last digit would be dropped.
std::string bytesOfHex(std::string_view hex) {
  std::string bytes;
  for (std::size_t at = 0; at + 1 < hex.size(); at += 2) {
    bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(at, 2)), nullptr, 16)));
  }
  return bytes;
}

std::string hexOf(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    // Goes through unsigned char because a plain char may be signed: 0xc5 would then be negative
    // and index outside the digits, while 197 gives 12 and 5, "c5".
    hex += kDigits[static_cast<unsigned char>(c) >> 4];
    hex += kDigits[static_cast<unsigned char>(c) & 0xF];
  }
  return hex;
}

struct StoredScan {
  IndexNode root = directory("r");
  FilesystemMetadataSnapshot snapshot;
  // Kept so that the test can compare the record read back with the one that was bound.
  std::shared_ptr<FilesystemItemMetadata> full;
};

StoredScan storedScan() {
  StoredScan scan;
  const SharedRootIdentity rootIdentity = std::make_shared<const FilesystemRootIdentity>("device:1|root-inode:2");
  const auto bind = [&](const IndexNode& node, SharedItemMetadata record) {
    scan.snapshot.bind(node, record);
  };
  const IndexNode a = file("a", 9);
  const IndexNode b = file("b", 10);
  const IndexNode c = file("c", 3);
  const IndexNode d = file("d", 1);
  IndexNode folder = directory("s");
  folder.addChild(IndexNode("l", 0, Timestamp{}, NodeKind::symlink, std::nullopt));
  // Copies go into the tree, so `a` to `d` are still there to bind below. The test expects the
  // encoder to find their records from the root, so a copied node must still be recognised as the
  // one bound.
  for (IndexNode child : {a, b, c, d, file("e", 1), folder}) {
    scan.root.addChild(std::move(child));
  }

  scan.full = std::make_shared<FilesystemItemMetadata>();
  scan.full->identity = {rootIdentity, 7, 40, 3, std::nullopt, 12};
  scan.full->logicalSize = 9;
  // Half a second here and a time before the epoch below, so that losing a fraction or a sign
  // fails the comparison.
  scan.full->creationDate = Timestamp(std::chrono::seconds(1'600'000'000) + std::chrono::milliseconds(500));
  scan.full->accessDate = Timestamp(std::chrono::seconds(-5));
  scan.full->linkCount = 2;
  scan.full->permissions = 0644;
  scan.full->residency = FilesystemItemResidency::offline;
  scan.full->completeness = FilesystemMetadataCompleteness::complete;
  bind(a, scan.full);
  bind(b, scan.full);
  auto byPath = std::make_shared<FilesystemItemMetadata>();
  byPath->identity = {rootIdentity, std::nullopt, std::nullopt, std::nullopt, "r/c\xFF", 4};
  bind(c, byPath);
  auto foreign = std::make_shared<FilesystemItemMetadata>();
  foreign->identity = {std::make_shared<const FilesystemRootIdentity>("path:/elsewhere"), 7, 41, std::nullopt,
                       std::nullopt, 0};
  bind(d, foreign);
  scan.snapshot.rootIdentity = rootIdentity;
  // None of these counts is 4, yet the test expects an association count of 4 back: it follows
  // from the four bound nodes, not from the numbers here.
  scan.snapshot.coverage = {FilesystemMetadataCapturePolicy::bounded(100), 11, 5, 1, 2, 3};
  return scan;
}

TEST(BaselineStoredFile, TodaysFileIsWrittenByteForByteAndReadsBackInBothModes) {
  const StoredScan scan = storedScan();
  const Timestamp created(std::chrono::seconds(1'765'000'000));
  const auto written = BaselineCodec::encode(scan.root, "d", created, "1.2.3", scan.snapshot);
  ASSERT_TRUE(written);
  EXPECT_EQ(hexOf(*written), kStoredHex);

  const std::string stored = bytesOfHex(kStoredHex);
  // A folder's size is the sum below it: 9 + 10 + 3 + 1 + 1 + 0 = 24. The link counts as a file,
  // which makes the six in the integrity check.
  const BaselineNode expectedTree{"r", NodeKind::directory, 24,
                                  {{"a", NodeKind::file, 9, {}},
                                   {"b", NodeKind::file, 10, {}},
                                   {"c", NodeKind::file, 3, {}},
                                   {"d", NodeKind::file, 1, {}},
                                   {"e", NodeKind::file, 1, {}},
                                   {"s", NodeKind::directory, 0, {{"l", NodeKind::symlink, 0, {}}}}}};
  for (const auto records : {BaselineCodec::ItemRecords::kept, BaselineCodec::ItemRecords::checkedOnly}) {
    auto document = BaselineCodec::decode(stored, records);
    ASSERT_TRUE(document) << document.error().message();
    EXPECT_EQ(document->root, expectedTree);
    EXPECT_EQ(document->volumeKey, "d");
    EXPECT_EQ(document->appVersion, "1.2.3");
    EXPECT_EQ(document->createdAt, created);
    EXPECT_EQ(document->metadata.rootIdentityValue, "device:1|root-inode:2");
    EXPECT_EQ(document->metadata.coverage.capturedAssociationCount, 4);
    EXPECT_EQ(document->integrity, (BaselineIntegrity{6, 6, 24, 24}));
  }

  auto document = BaselineCodec::decode(stored);
  ASSERT_TRUE(document);
  const BaselineMetadataSnapshot& read = document->metadata;
  EXPECT_EQ(read.keyByDepthFirstIndex.size(), 4U);
  // Indices count the nodes depth first from the root at 0, so `a` to `e` are 1 to 5.
  ASSERT_NE(read.metadata(1), nullptr);
  EXPECT_EQ(*read.metadata(1), *scan.full);
  // Compares pointers: the hard link must share the record of `a`, not hold an equal copy.
  EXPECT_EQ(read.metadata(2), read.metadata(1));
  ASSERT_NE(read.metadata(3), nullptr);
  EXPECT_EQ(read.metadata(3)->identity.fallbackPath, "r/c\xFF");
  EXPECT_EQ(read.metadata(3)->identity.observationGeneration, 4U);
  ASSERT_NE(read.metadata(4), nullptr);
  EXPECT_EQ(read.metadata(4)->identity.sharedRootIdentity->rawValue(), "path:/elsewhere");
  EXPECT_EQ(read.metadata(5), nullptr);
}

}  // namespace
}  // namespace quorrel
