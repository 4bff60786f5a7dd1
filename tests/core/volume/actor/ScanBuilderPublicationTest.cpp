/*
 * Publishes twice from one ScanBuilder, first an interim version and then the last one, and checks
 * what each conversion leaves behind. After both, the builder's ownership tracker must hold no
 * nodes and its in-flight flag must be down. Item metadata is expected in the last version alone.
 */
#include "core/volume/actor/ScanBuilderPublication.h"

#include <gtest/gtest.h>

#include "tests/core/index/builder/ScanBuilderTestSupport.h"

namespace quorrel {
namespace {

// The first part is fixed, so identities differ by inode alone: the root takes 1, the two files 2
// and 3.
HardlinkID publishedIdentity(std::uint64_t inode) { return {1, inode}; }

void insertPublishedFile(ScanBuilder& builder, const std::string& path, std::uint64_t inode) {
  builder.insert(path, 10, Timestamp{}, NodeKind::file, testing::metadataOf(inode), publishedIdentity(inode),
                 std::nullopt, ScanFileLinkMultiplicity::single);
}

TEST(ScanBuilderPublicationTest, EachPublicationLeavesTheOwnershipTrackerEmptyAndNothingInFlight) {
  ScanBuilder builder("/r", std::nullopt, nullptr, publishedIdentity(1), FilesystemMetadataCapturePolicy::unbounded());
  insertPublishedFile(builder, "/r/a", 2);
  // The tracker must hold nodes beforehand, or a zero after the conversion would show nothing.
  ASSERT_GT(builder.currentOnlyImmutableOwnershipTracker().shape().nodeCount, 0U);

  const ScanBuilder::FinalizedTree interim = ScanBuilderPublication::convert(builder, false);
  EXPECT_TRUE(interim.root.children().find("a").has_value());
  EXPECT_EQ(interim.metadataStore.recordCount(), 0U) << "an interim version carries no item metadata";
  EXPECT_EQ(builder.currentOnlyImmutableOwnershipTracker().shape().nodeCount, 0U);
  EXPECT_FALSE(builder.publicationAllocationAccountingInFlight);

  insertPublishedFile(builder, "/r/b", 3);
  const ScanBuilder::FinalizedTree last = ScanBuilderPublication::convert(builder, true);
  EXPECT_TRUE(last.root.children().find("b").has_value());
  EXPECT_GT(last.metadataStore.recordCount(), 0U);
  EXPECT_EQ(builder.currentOnlyImmutableOwnershipTracker().shape().nodeCount, 0U);
  EXPECT_FALSE(builder.publicationAllocationAccountingInFlight);
}

}  // namespace
}  // namespace quorrel
