#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>

#include "platform/memory/Jemalloc.h"

namespace quorrel {
namespace {

template <class Value>
Value jemallocOption(const char* name) {
  Value value{};
  std::size_t length = sizeof value;
  EXPECT_EQ(mallctl(name, &value, &length, nullptr, 0), 0) << name;
  return value;
}

// The settings the program carries are the ones jemalloc runs with: the link took them in, and
// jemalloc read them before its first allocation.
TEST(JemallocSettings, ReachTheAllocator) {
  if (!runsOnJemalloc()) {
    GTEST_SKIP() << "the program runs on another allocator";
  }
  if (std::getenv("MALLOC_CONF") != nullptr) {
    GTEST_SKIP() << "the environment overrides them";
  }
  EXPECT_EQ(jemallocOption<unsigned>("opt.narenas"), 1U);
}

}  // namespace
}  // namespace quorrel
