/*
 * Checks how a ScanRecord packs its sizes, link multiplicity and folder mark, and what record
 * equality takes in. One helper builds the records with a fixed path, logical size and time, so a
 * test varies just the packed values or the metadata. The last test puts a record batch and a
 * completion through the ScanEvent variant.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "core/index/metadata/FilesystemRootIdentity.h"
#include "core/scanner/ScanEvent.h"

namespace quorrel {
namespace {

using Multiplicity = ScanFileLinkMultiplicity;

const Timestamp kMtime{std::chrono::seconds(1'797'235'141)};

ScanRecord record(bool prefersAllocatedSize, std::optional<std::int64_t> allocatedSize,
                  Multiplicity multiplicity = Multiplicity::single, SharedItemMetadata metadata = nullptr) {
  return ScanRecord::make("/data/a.bin", 100, kMtime, NodeKind::file, HardlinkID{1, 42}, std::move(metadata),
                          FilesystemMetadataCaptureDisposition::captured, ScanFilesystemBoundary::sameFilesystem,
                          prefersAllocatedSize, allocatedSize, multiplicity);
}

TEST(ScanRecordTest, PacksTheSizeModeAndMultiplicity) {
  struct Case {
    const char* name;
    bool prefersAllocated;
    std::optional<std::int64_t> allocated;
    std::int64_t storedSize, logicalSize;
    std::optional<std::int64_t> allocatedSize;
    std::uint8_t sizeMode;
  };
  // One stored size serves both readings, and the two low flag bits say which: bit 0 for allocated
  // size wanted, bit 1 for allocated size known. Wanted but unknown gives mode 1 and keeps the 100
  // in storedSize, though logicalSize() reports 0. A known size of zero gives mode 3, which tells
  // it from unknown.
  const Case cases[] = {
      {"logical only, allocated dropped", false, 4096, 100, 100, std::nullopt, 0},
      {"allocated wanted but unknown", true, std::nullopt, 100, 0, std::nullopt, 1},
      {"allocated of zero", true, 0, 0, 0, 0, 3},
      {"allocated known", true, 4096, 4096, 0, 4096, 3},
  };
  for (const Case& c : cases) {
    const ScanRecord r = record(c.prefersAllocated, c.allocated);
    EXPECT_EQ(r.storedSize, c.storedSize) << c.name;
    EXPECT_EQ(r.logicalSize(), c.logicalSize) << c.name;
    EXPECT_EQ(r.allocatedSize(), c.allocatedSize) << c.name;
    EXPECT_EQ(r.prefersAllocatedSize(), c.prefersAllocated) << c.name;
    EXPECT_EQ(r.packedFlags & 0b11, c.sizeMode) << c.name;
    EXPECT_EQ(r.fileLinkMultiplicity(), Multiplicity::single) << c.name;
  }
  // Multiplicity sits above the size mode: 2 for multiple, shifted left by two, is 8, and mode 3
  // brings it to 11.
  EXPECT_EQ(record(true, 4096, Multiplicity::multiple).packedFlags, 11);
  ScanRecord unusedBits = record(false, std::nullopt);
  // Both multiplicity bits set make 3, which matches no enumerator and must read as unknown.
  unusedBits.packedFlags = 0b1100;
  EXPECT_EQ(unusedBits.fileLinkMultiplicity(), Multiplicity::unknown);
}

TEST(ScanRecordTest, ComparesMetadataByValue) {
  const auto root = FilesystemRootIdentity::make("/data", nullptr, std::nullopt);
  // Each call allocates a new object with equal contents, so the pointers differ while the values
  // match.
  auto metadata = [&root] {
    FilesystemItemMetadata made;
    made.identity = FilesystemItemIdentity{root, 1, 42, std::nullopt, std::nullopt, 3};
    made.logicalSize = 100;
    return std::make_shared<const FilesystemItemMetadata>(std::move(made));
  };
  const ScanRecord first = record(false, std::nullopt, Multiplicity::single, metadata());
  const ScanRecord second = record(false, std::nullopt, Multiplicity::single, metadata());
  EXPECT_NE(first.metadata, second.metadata);
  EXPECT_EQ(first, second);
  EXPECT_NE(first, record(false, std::nullopt));
  EXPECT_EQ(record(false, std::nullopt), record(false, std::nullopt));
}

TEST(ScanRecordTest, TheFolderMarkChangesNeitherTheSizeNorTheRecordsValue) {
  const ScanRecord plain = record(true, 4096, Multiplicity::multiple);
  ScanRecord marked = plain;
  marked.markInPreviousRecordsFolder();
  EXPECT_TRUE(marked.isInPreviousRecordsFolder());
  EXPECT_FALSE(plain.isInPreviousRecordsFolder());
  EXPECT_EQ(marked.allocatedSize(), 4096);
  EXPECT_EQ(marked.fileLinkMultiplicity(), Multiplicity::multiple);
  EXPECT_EQ(marked, plain);
  // setSize() clears the mark, so code that reuses a record has to mark it afterwards.
  marked.setSize(100, false, std::nullopt, Multiplicity::single);
  EXPECT_FALSE(marked.isInPreviousRecordsFolder()) << "a record written over starts unmarked";
}

TEST(ScanEventTest, CarriesEachKindOfPayload) {
  const ScanEvent batch = std::vector<ScanRecord>{record(false, std::nullopt)};
  const ScanEvent finished = ScanCompletion::failed("The volume disappeared.");
  EXPECT_EQ(std::get<std::vector<ScanRecord>>(batch).size(), 1U);
  EXPECT_EQ(std::get<ScanCompletion>(finished), ScanCompletion::failed("The volume disappeared."));
  EXPECT_NE(std::get<ScanCompletion>(finished), ScanCompletion::failed("Another reason."));
}

}  // namespace
}  // namespace quorrel
