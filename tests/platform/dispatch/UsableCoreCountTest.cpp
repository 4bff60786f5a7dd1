#include "platform/dispatch/UsableCoreCount.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <cstddef>
#include <thread>

namespace quorrel {
namespace {

// A thread of its own, so that narrowing its mask leaves the test runner's alone.
TEST(UsableCoreCount, FollowsTheAffinityMaskNotTheMachine) {
  std::size_t narrowed = 0;
  std::thread([&] {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    int first = 0;
    while (!CPU_ISSET(first, &allowed)) {
      ++first;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    narrowed = usableCoreCount();
  }).join();
  EXPECT_EQ(narrowed, 1U);
}

}  // namespace
}  // namespace quorrel
