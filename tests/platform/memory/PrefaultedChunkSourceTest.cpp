#include "platform/memory/PrefaultedChunkSource.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

namespace quorrel {
namespace {

constexpr std::size_t kChunk = PrefaultedChunkSource::kChunkBytes;

TEST(PrefaultedChunkSource, RunsFollowEachOtherInAlignedChunksWithTheNextMadeReadyOnceASecondIsBegun) {
  PrefaultedChunkSource source;
  const std::span<std::byte> first = source.take(16, 1000);
  EXPECT_EQ(first.size(), 1000U);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first.data()) % kChunk, 0U) << "chunks are aligned for huge pages";
  EXPECT_EQ(source.mappedBytes(), kChunk) << "one chunk in use needs nothing mapped ahead";

  const std::span<std::byte> second = source.take(16, kChunk);
  EXPECT_EQ(second.data(), first.data() + first.size()) << "runs are cut one after the other";
  EXPECT_EQ(second.size(), kChunk - first.size()) << "the last run of a chunk is what is left of it";

  // A chunk with less left than asked for is left; the next one begun has another mapped ahead.
  std::vector<std::span<std::byte>> runs{first, second};
  for (int index = 0; index < 3; ++index) {
    runs.push_back(source.take(kChunk, kChunk));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(runs.back().data()) % kChunk, 0U);
    EXPECT_EQ(source.mappedBytes(), (index + 3) * kChunk) << "chunks in use and the one made ready";
  }
  for (std::size_t index = 0; index < runs.size(); ++index) {
    std::memset(runs[index].data(), static_cast<int>(index + 1), runs[index].size());
  }
  for (std::size_t index = 0; index < runs.size(); ++index) {
    EXPECT_EQ(runs[index].front(), runs[index].back()) << "runs overlap";
    EXPECT_EQ(static_cast<int>(runs[index].front()), static_cast<int>(index + 1)) << "runs overlap";
  }
}

// The chunk after the current one is mapped only once three quarters of the current one are used,
// and only once: a chunk begun holds no spare resident through its first three quarters.
TEST(PrefaultedChunkSource, TheNextChunkIsMadeReadyOnceThreeQuartersOfTheCurrentOneAreUsed) {
  PrefaultedChunkSource source;
  source.take(kChunk, kChunk);
  const std::span<std::byte> begun = source.take(16, kChunk * 3 / 4 - 16);
  EXPECT_EQ(source.mappedBytes(), 2 * kChunk) << "less than three quarters of the second chunk are used";
  source.take(16, 16);
  EXPECT_EQ(source.mappedBytes(), 3 * kChunk) << "three quarters are used: the next is made ready";
  source.take(16, kChunk / 8);
  EXPECT_EQ(source.mappedBytes(), 3 * kChunk) << "one spare for each chunk";

  const std::span<std::byte> third = source.take(kChunk * 3 / 4 - 16, kChunk * 3 / 4 - 16);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(third.data()) % kChunk, 0U) << "the spare is begun";
  EXPECT_NE(third.data(), begun.data());
  EXPECT_EQ(source.mappedBytes(), 3 * kChunk) << "less than three quarters of the third chunk are used";
  source.take(16, 16);
  EXPECT_EQ(source.mappedBytes(), 4 * kChunk);
}

// When the last burst ends, the whole pages the current chunk has not handed out go back too, and
// count again once more is taken from that chunk; taken, they are writable and hold zeros. Pages
// left behind as the next chunk is begun stay uncounted.
TEST(PrefaultedChunkSource, TheCurrentChunksUnusedPagesGoBackWhenTheLastBurstEnds) {
  const auto pageBytes = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  PrefaultedChunkSource source;
  PrefaultedChunkSource::Burst burst = source.beginBurst();
  const std::span<std::byte> used = source.take(pageBytes + 8, pageBytes + 8);
  std::memset(used.data(), 7, used.size());
  burst.end();
  const std::uint64_t givenBack = kChunk - 2 * pageBytes;  // the page partly used stays
  EXPECT_EQ(source.mappedBytes(), kChunk - givenBack);
  burst.end();  // ended already: gives back nothing more
  EXPECT_EQ(source.mappedBytes(), kChunk - givenBack);

  const std::span<std::byte> next = source.take(8, 2 * pageBytes);
  EXPECT_EQ(next.data(), used.data() + used.size()) << "carving goes on where it stopped";
  EXPECT_EQ(source.mappedBytes(), kChunk) << "the chunk is in use again";
  EXPECT_EQ(static_cast<int>(next.back()), 0) << "a page given back comes again zeroed";
  std::memset(next.data(), 9, next.size());
  EXPECT_EQ(static_cast<int>(used.front()), 7) << "pages in use are kept";

  { const PrefaultedChunkSource::Burst another = source.beginBurst(); }
  const std::uint64_t leftBehind = source.mappedBytes();
  EXPECT_LT(leftBehind, kChunk);
  source.take(kChunk, kChunk);
  EXPECT_EQ(source.mappedBytes(), leftBehind + 2 * kChunk) << "a new chunk and its spare; the old end stays given back";
}

TEST(PrefaultedChunkSource, ARangeGivesItsChunksInOrderAndChunksBeyondItComeFromElsewhere) {
  PrefaultedChunkSource source(2 * kChunk - 1);  // rounded up to two chunks
  const std::span<std::byte> range = source.range();
  ASSERT_EQ(range.size(), 2 * kChunk);
  const auto inRange = [&range](std::span<std::byte> run) {
    return run.data() >= range.data() && run.data() + run.size() <= range.data() + range.size();
  };
  const std::span<std::byte> first = source.take(kChunk, kChunk);
  const std::span<std::byte> second = source.take(kChunk, kChunk);
  const std::span<std::byte> third = source.take(kChunk, kChunk);
  EXPECT_EQ(first.data(), range.data());
  EXPECT_EQ(second.data(), range.data() + kChunk);
  EXPECT_FALSE(inRange(third)) << "the range is used up";
  for (const std::span<std::byte> run : {first, second, third}) {
    std::memset(run.data(), 7, run.size());  // committed: writable
  }
  EXPECT_TRUE(PrefaultedChunkSource::shared().range().size() == PrefaultedChunkSource::kSharedRangeBytes);
}

// Once the last open burst is over the chunk made ready ahead goes back: from the range, whose
// next chunk it becomes again, or from elsewhere. A burst that ends while another is open leaves
// it for the one still running. Taking more afterwards works as before.
TEST(PrefaultedChunkSource, TheSpareGoesBackOnlyWhenTheLastOpenBurstEnds) {
  for (const std::size_t rangeChunks : {std::size_t{4}, std::size_t{0}}) {
    PrefaultedChunkSource source(rangeChunks * kChunk);
    const std::span<std::byte> range = source.range();
    PrefaultedChunkSource::Burst first = source.beginBurst();
    PrefaultedChunkSource::Burst second = source.beginBurst();
    source.take(kChunk, kChunk);
    const std::span<std::byte> secondRun = source.take(kChunk, kChunk);
    ASSERT_EQ(source.mappedBytes(), 3 * kChunk) << "two chunks in use and one made ready";

    first.end();
    EXPECT_EQ(source.mappedBytes(), 3 * kChunk) << "the second burst still runs";
    PrefaultedChunkSource::Burst moved = std::move(second);
    second.end();  // moved from: ends nothing
    EXPECT_EQ(source.mappedBytes(), 3 * kChunk);
    moved = PrefaultedChunkSource::Burst();  // the last burst ends as it is replaced
    EXPECT_EQ(source.mappedBytes(), 2 * kChunk);
    {
      const PrefaultedChunkSource::Burst idle = source.beginBurst();
    }
    EXPECT_EQ(source.mappedBytes(), 2 * kChunk) << "nothing more to give back";

    const std::span<std::byte> third = source.take(kChunk, kChunk);
    std::memset(third.data(), 7, third.size());  // writable
    EXPECT_EQ(static_cast<int>(third.back()), 7);
    EXPECT_NE(third.data(), secondRun.data());
    if (!range.empty()) {
      EXPECT_EQ(third.data(), range.data() + 2 * kChunk) << "the range gives the released chunk again";
    }
    EXPECT_EQ(source.mappedBytes(), 4 * kChunk) << "a new chunk begun has another made ready again";
  }
}

}  // namespace
}  // namespace quorrel
