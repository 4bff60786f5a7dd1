#pragma once

#include <cstddef>

namespace quorrel {

// The cores the calling thread may run on, by its affinity mask, at least 1. Pools size themselves
// by it, not by the machine's cores: under `taskset` or a container's cpuset, threads beyond the
// allowed cores only queue for them.
std::size_t usableCoreCount();

}  // namespace quorrel
