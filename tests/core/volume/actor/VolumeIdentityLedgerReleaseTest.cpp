// Kept apart from VolumeIdentityLedgerTest, whose tests are single-threaded: this one is not, and the
// ThreadSanitizer build runs it.
#include "core/volume/actor/VolumeIdentityLedger.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace quorrel {
namespace {

HardlinkID onPrimaryDevice(std::uint64_t inode) { return {1, inode}; }

// Marks the file as having a single link and captures no metadata, so that what the ledger holds
// on to is its names and identities.
ScanRecord singlyLinkedRecord(const std::string& path, NodeKind kind, std::uint64_t number) {
  return ScanRecord::make(path, 4096, Timestamp{}, kind, onPrimaryDevice(number), nullptr,
                          FilesystemMetadataCaptureDisposition::policyDisabled, std::nullopt, true, 4096,
                          ScanFileLinkMultiplicity::single);
}

TEST(VolumeIdentityLedgerReleaseTest, ALargeLedgerDroppedWhileItsNamesAreStillPooledLeavesThemIntact) {
  // Large enough to be freed on a worker, while this thread goes on using the names it shares.
  auto pool = std::make_shared<ScanComponentNamePool>();
  ScanBuilder builder("/r", std::nullopt, nullptr, onPrimaryDevice(1), FilesystemMetadataCapturePolicy::disabled(), pool,
                      std::nullopt);
  // Held in an optional so that reset() can destroy it at a chosen point, while the pool and the
  // builder live on.
  std::optional<VolumeIdentityLedger> ledger(std::in_place, 1, pool, "/r", onPrimaryDevice(1));
  constexpr int kFolders = 8;
  constexpr int kFilesPerFolder = 2500;
  // The same 2500 names are used in each of the 8 folders, so 20000 files share 2500 distinct
  // names in the pool.
  const auto nameOf = [](int file) { return "a-file-name-past-inline-" + std::to_string(file); };
  // Number 1 is the root's, so the records start at 2 and no two share an identity.
  std::uint64_t nextInode = 2;
  for (int folder = 0; folder < kFolders; ++folder) {
    const std::string folderPath = "/r/d" + std::to_string(folder);
    ScanRecord folderRecord = singlyLinkedRecord(folderPath, NodeKind::directory, nextInode++);
    ASSERT_TRUE(ledger->admitScanRecord(folderRecord, builder, false));
    for (int file = 0; file < kFilesPerFolder; ++file) {
      ScanRecord record = singlyLinkedRecord(folderPath + "/" + nameOf(file), NodeKind::file, nextInode++);
      ASSERT_TRUE(ledger->admitScanRecord(record, builder, false));
    }
  }
  // Files alone are counted as owners: 8 * 2500 = 20000, without the 8 folders.
  ASSERT_EQ(ledger->registry().retainedOwnerCount(), std::size_t{kFolders * kFilesPerFolder});
  ledger.reset();
  // Interning starts right after the reset, without waiting, so that it can overlap with the
  // freeing on the worker.
  for (int file = 0; file < kFilesPerFolder; ++file) {
    EXPECT_EQ(pool->intern(nameOf(file)).view(), nameOf(file));
  }
  // Lets the work on the shared executor finish before the test ends.
  ComputeExecutor::shared().waitUntilIdle();
}

}  // namespace
}  // namespace quorrel
