#pragma once

#include <gtest/gtest.h>

#include <cstddef>

#include "platform/heap/Jemalloc.h"

namespace quorrel::testing {

// The index of the heap arena the calling thread allocates from; the test fails when the heap does
// not tell.
inline unsigned callingThreadsArena() {
  unsigned arena = 0;
  std::size_t length = sizeof arena;
  EXPECT_EQ(mallctl("thread.arena", &arena, &length, nullptr, 0), 0);
  return arena;
}

}  // namespace quorrel::testing
