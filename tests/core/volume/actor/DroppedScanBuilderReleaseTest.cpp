#include "core/volume/actor/DroppedScanBuilderRelease.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/index/builder/ScanBuilder.h"
#include "core/index/tree/IndexNodeStorageAllocator.h"

namespace quorrel {
namespace {

// The builder shares state with the actor that drops it, so it must be gone, every storage it
// held freed, before the call returns on the actor's thread, not later on a worker.
TEST(DroppedScanBuilderReleaseTest, FreesTheBuilderBeforeReturning) {
  const std::int64_t storagesBefore = IndexNodeStorageAllocator::liveBlockCount();
  auto builder = std::make_unique<ScanBuilder>("/r", std::nullopt, nullptr, HardlinkID{1, 1},
                                               FilesystemMetadataCapturePolicy::disabled());
  for (int index = 0; index < 100; ++index) {
    builder->insert("/r/d/f" + std::to_string(index), 8, Timestamp{}, NodeKind::file, nullptr,
                    HardlinkID{1, static_cast<std::uint64_t>(index) + 2}, std::nullopt, ScanFileLinkMultiplicity::single);
  }
  ASSERT_GT(IndexNodeStorageAllocator::liveBlockCount(), storagesBefore);

  DroppedScanBuilderRelease::release(std::move(builder));

  EXPECT_EQ(IndexNodeStorageAllocator::liveBlockCount(), storagesBefore);
  DroppedScanBuilderRelease::release(nullptr);  // nothing to let go of
}

}  // namespace
}  // namespace quorrel
