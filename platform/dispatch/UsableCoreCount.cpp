/*
 * Counts the cores in the calling thread's affinity mask, or the hardware threads when the mask
 * cannot be read.
 */
#include "platform/dispatch/UsableCoreCount.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace quorrel {

std::size_t usableCoreCount() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (::sched_getaffinity(0, sizeof cores, &cores) != 0) {
    // hardware_concurrency may return 0 when the number is unknown.
    return std::max(1U, std::thread::hardware_concurrency());
  }
  return static_cast<std::size_t>(std::max(1, CPU_COUNT(&cores)));
}

}  // namespace quorrel
