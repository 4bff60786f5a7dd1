/*
 * Checks how an item's metadata record is built from an optional stat result and later tied to a
 * root identity. With a stat the record is complete and keyed by device and inode; without one it
 * is partial and keyed by path and observation generation. Rebinding then returns the same shared
 * record or a copy that carries the new root. The last test turns raw numbers back into enum
 * values.
 */
#include "core/index/metadata/FilesystemItemMetadata.h"
#include "core/coverage/records/FilesystemMetadataCaptureDisposition.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace quorrel {
namespace {

using std::chrono::seconds;

class FilesystemItemMetadataTest : public ::testing::Test {
 protected:
  SharedRootIdentity root = std::make_shared<const FilesystemRootIdentity>("device:1|root-inode:2");

  static FileStat fileStat() {
    FileStat stat;
    stat.size = 1234;
    stat.device = 7;
    stat.inode = 99;
    // The mode holds the file type next to the permissions. The record is expected to hold 04755,
    // so capture must drop S_IFREG but keep the set-user-ID bit, which lies above the usual nine.
    stat.mode = S_IFREG | 04755;
    stat.linkCount = 3;
    stat.birthTime = Timestamp(seconds(1'700'000'000));
    stat.accessTime = Timestamp(seconds(1'700'000'500));
    return stat;
  }
};

TEST_F(FilesystemItemMetadataTest, StatGivesACompleteRecordKeyedByDeviceAndInode) {
  const FileStat stat = fileStat();
  const auto record = FilesystemItemMetadata::capture(&stat, "/data/f", NodeKind::file, root, 4);
  EXPECT_EQ(record->identity.device, 7U);
  EXPECT_EQ(record->identity.inode, 99U);
  EXPECT_EQ(record->identity.filesystemGeneration, std::nullopt);
  // Device and inode identify the item, so the path passed to capture is not kept.
  EXPECT_EQ(record->identity.fallbackPath, std::nullopt);
  EXPECT_EQ(record->identity.observationGeneration, 4U);
  EXPECT_EQ(record->logicalSize, 1234);
  EXPECT_EQ(record->creationDate, Timestamp(seconds(1'700'000'000)));
  EXPECT_EQ(record->accessDate, Timestamp(seconds(1'700'000'500)));
  EXPECT_EQ(record->linkCount, 3U);
  EXPECT_EQ(record->permissions, 04755);
  // Residency stays unset, and that does not make the record partial.
  EXPECT_EQ(record->residency, std::nullopt);
  EXPECT_EQ(record->completeness, FilesystemMetadataCompleteness::complete);
}

TEST_F(FilesystemItemMetadataTest, DirectoriesHaveNoLogicalSizeAndEpochDatesCountAsUnknown) {
  FileStat stat = fileStat();
  stat.birthTime = Timestamp{};
  stat.accessTime = Timestamp{};
  const auto record = FilesystemItemMetadata::capture(&stat, "/data/d", NodeKind::directory, root, 1);
  // The stat still says 1234 bytes; the directory kind turns this into a known 0, not into
  // nullopt.
  EXPECT_EQ(record->logicalSize, 0);
  EXPECT_EQ(record->creationDate, std::nullopt);
  EXPECT_EQ(record->accessDate, std::nullopt);
}

TEST_F(FilesystemItemMetadataTest, WithoutStatTheRecordIsPartialAndKeyedByPath) {
  const auto record = FilesystemItemMetadata::capture(nullptr, "/data/gone", NodeKind::file, root, 6);
  EXPECT_FALSE(record->identity.isStable());
  EXPECT_EQ(record->identity.fallbackPath, "/data/gone");
  // Without a stat the size is unknown, which must stay distinct from the 0 of a directory.
  EXPECT_EQ(record->logicalSize, std::nullopt);
  EXPECT_EQ(record->linkCount, std::nullopt);
  EXPECT_EQ(record->permissions, std::nullopt);
  EXPECT_EQ(record->completeness, FilesystemMetadataCompleteness::partial);
  // The key holds the generation 6 beside the path.
  EXPECT_EQ(record->identity.metadataKey(), (FilesystemMetadataKey{FilesystemMetadataKey::PathFallback{"/data/gone", 6}}));
}

TEST_F(FilesystemItemMetadataTest, ReboundSharesTheRecordWhenTheRootInstanceMatches) {
  const FileStat stat = fileStat();
  const auto record = FilesystemItemMetadata::capture(&stat, "/data/f", NodeKind::file, root, 1);
  EXPECT_EQ(FilesystemItemMetadata::rebound(record, root), record);

  // Same text, different object. Sharing depends on the root instance, so this one calls for a
  // copy.
  const auto sameText = std::make_shared<const FilesystemRootIdentity>(root->rawValue());
  const auto copy = FilesystemItemMetadata::rebound(record, sameText);
  EXPECT_NE(copy, record);
  EXPECT_EQ(copy->identity.sharedRootIdentity, sameText);
  // The pointers differ but the records compare equal, so equality does not depend on which root
  // instance a record holds.
  EXPECT_EQ(*copy, *record);
}

TEST_F(FilesystemItemMetadataTest, RawValuesOutsideTheCasesHaveNoCase) {
  EXPECT_EQ(filesystemItemResidencyFromRawValue(2), FilesystemItemResidency::offline);
  // Zero has no case, so a zeroed value is not taken for a real residency.
  EXPECT_EQ(filesystemItemResidencyFromRawValue(0), std::nullopt);
  EXPECT_EQ(filesystemMetadataCompletenessFromRawValue(1), FilesystemMetadataCompleteness::partial);
  EXPECT_EQ(filesystemMetadataCompletenessFromRawValue(3), std::nullopt);
  EXPECT_EQ(filesystemMetadataCaptureDispositionFromRawValue(4), FilesystemMetadataCaptureDisposition::budgetExceeded);
  EXPECT_EQ(filesystemMetadataCaptureDispositionFromRawValue(5), std::nullopt);
}

}  // namespace
}  // namespace quorrel
