#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <future>
#include <system_error>
#include <thread>
#include <vector>

namespace quorrel {

// Runs `work(index)` for every index below `count` on the calling thread and on threads of its
// own, one per other core and never more than there are items, taking indices in turn; returns
// once every index has run. The layouts share large pure computations out with it: the caller
// sees the same results as from a plain loop, in whatever order the indices ran.
template <typename Work>
void parallelFor(std::size_t count, const Work& work) {
  std::atomic<std::size_t> next{0};
  const auto takeTurns = [&next, &work, count] {
    for (std::size_t index = next++; index < count; index = next++) {
      work(index);
    }
  };
  const std::size_t cores = std::max(1U, std::thread::hardware_concurrency());
  std::vector<std::future<void>> helpers;
  for (std::size_t started = 1; started < std::min(cores, count); ++started) {
    try {
      helpers.push_back(std::async(std::launch::async, takeTurns));
    } catch (const std::system_error&) {
      break;  // no more threads: those started and this one do the rest
    }
  }
  takeTurns();
  for (std::future<void>& helper : helpers) {
    helper.get();
  }
}

}  // namespace quorrel
