#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <string>

#include "platform/heap/Jemalloc.h"

namespace quorrel {
namespace {

// The settings are read by name and never called: a program whose link dropped them would run
// on jemalloc's defaults without a sign.
TEST(JemallocSettings, AProgramOnJemallocRunsWithOneArenaForEveryThread) {
  if (!runsOnJemalloc()) {
    GTEST_SKIP() << "not linked with jemalloc";
  }
  if (std::getenv("MALLOC_CONF") != nullptr) {
    GTEST_SKIP() << "the environment's settings override the program's";
  }
  unsigned arenas = 0;
  std::size_t length = sizeof arenas;
  ASSERT_EQ(mallctl("opt.narenas", &arenas, &length, nullptr, 0), 0);
  EXPECT_EQ(arenas, 1U);
}

// A size's slab is read by the index of its bin; every bin up to 4 KB takes one page.
std::size_t binSetting(unsigned bin, const char* field) {
  const std::string name = "arenas.bin." + std::to_string(bin) + "." + field;
  std::size_t value = 0;
  std::size_t length = sizeof value;
  EXPECT_EQ(mallctl(name.c_str(), &value, &length, nullptr, 0), 0) << name;
  return value;
}

TEST(JemallocSettings, BlocksUpToFourKilobytesComeFromOnePageSlabs) {
  if (!runsOnJemalloc()) {
    GTEST_SKIP() << "not linked with jemalloc";
  }
  if (std::getenv("MALLOC_CONF") != nullptr) {
    GTEST_SKIP() << "the environment's settings override the program's";
  }
  std::size_t pageBytes = 0;
  std::size_t length = sizeof pageBytes;
  ASSERT_EQ(mallctl("arenas.page", &pageBytes, &length, nullptr, 0), 0);
  unsigned bins = 0;
  length = sizeof bins;
  ASSERT_EQ(mallctl("arenas.nbins", &bins, &length, nullptr, 0), 0);
  unsigned checked = 0;
  for (unsigned bin = 0; bin < bins && binSetting(bin, "size") <= 4096; ++bin) {
    EXPECT_EQ(binSetting(bin, "slab_size"), pageBytes) << "blocks of " << binSetting(bin, "size") << " bytes";
    checked += 1;
  }
  EXPECT_GT(checked, 20U);
}

}  // namespace
}  // namespace quorrel
