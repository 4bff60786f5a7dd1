#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>

#include "platform/memory/Jemalloc.h"

namespace quorrel {
namespace {

// The settings are read by name and never called: a program whose link dropped them would run
// on jemalloc's defaults without a sign.
TEST(JemallocSettings, AProgramOnJemallocRunsWithItsOwnArenaCount) {
  if (!runsOnJemalloc()) {
    GTEST_SKIP() << "not linked with jemalloc";
  }
  if (std::getenv("MALLOC_CONF") != nullptr) {
    GTEST_SKIP() << "the environment's settings override the program's";
  }
  unsigned arenas = 0;
  std::size_t length = sizeof arenas;
  ASSERT_EQ(mallctl("opt.narenas", &arenas, &length, nullptr, 0), 0);
  EXPECT_EQ(arenas, 4U);
}

}  // namespace
}  // namespace quorrel
