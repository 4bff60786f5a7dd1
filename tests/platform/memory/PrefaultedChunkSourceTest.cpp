#include "platform/memory/PrefaultedChunkSource.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>

namespace quorrel {
namespace {

constexpr std::size_t kChunk = PrefaultedChunkSource::kChunkBytes;

TEST(PrefaultedChunkSource, ChunksAreAlignedWritableAndDistinctWithOneMadeReadyAheadOnceDemandLasts) {
  PrefaultedChunkSource source;
  std::set<std::byte*> chunks;
  const auto takeAndFill = [&](int fill) {
    std::byte* chunk = source.take();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(chunk) % kChunk, 0U) << "not aligned for a huge page";
    std::memset(chunk, fill, kChunk);
    EXPECT_TRUE(chunks.insert(chunk).second) << "a chunk was handed out twice";
  };

  takeAndFill(1);
  EXPECT_EQ(source.mappedBytes(), kChunk) << "a single chunk needs nothing mapped ahead";
  takeAndFill(2);
  EXPECT_EQ(source.mappedBytes(), 3 * kChunk) << "the second chunk maps the next one ahead";
  takeAndFill(3);
  takeAndFill(4);
  EXPECT_EQ(source.mappedBytes(), 5 * kChunk) << "each chunk taken was the one made ready ahead";
  for (std::byte* chunk : chunks) {
    EXPECT_EQ(chunk[0], chunk[kChunk - 1]) << "chunks overlap";
  }
}

}  // namespace
}  // namespace quorrel
