/*
 * Compares mallocGoodSize with a table of glibc sizes, with very large requests and with what
 * malloc_usable_size reports for real blocks.
 */
#include "platform/memory/MallocGoodSize.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>

#include "platform/heap/Jemalloc.h"

namespace quorrel {
namespace {

TEST(MallocGoodSize, FollowsGlibcSizeClasses) {
  if (runsOnJemalloc()) {
    GTEST_SKIP() << "this program runs on jemalloc";
  }
  struct Case { std::size_t request; std::size_t expected; };
  // The sizes expected here are 24 plus multiples of 16: 25 goes up to 40, 58 to 72, and 1000 (24
  // + 61 * 16) stays as it is.
  for (const Case c : {Case{0, 24}, {1, 24}, {24, 24}, {25, 40}, {40, 40}, {41, 56}, {58, 72}, {1000, 1000}, {1001, 1016}}) {
    EXPECT_EQ(mallocGoodSize(c.request), c.expected) << c.request;
  }
}

// Callers guard their sums against overflow on this: a size class beyond the largest is no excuse.
TEST(MallocGoodSize, NeverAnswersLessThanAsked) {
  for (const std::size_t request : {std::size_t{1} << 40, std::size_t{0x7000000000000001}}) {
    EXPECT_GE(mallocGoodSize(request), request) << request;
  }
}

TEST(MallocGoodSize, MatchesWhatMallocReallyGives) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "sanitizers replace the allocator";
#endif
  // No skip for jemalloc here: the answer must match whichever allocator the program runs on.
  for (std::size_t n = 0; n <= 4096; ++n) {
    void* block = std::malloc(n);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(mallocGoodSize(n), malloc_usable_size(block)) << n;
    std::free(block);
  }
}

}  // namespace
}  // namespace quorrel
