#pragma once

#include <cstddef>

// jemalloc's own entry points. A program linked with jemalloc runs on it instead of glibc's malloc
// (the build links it wherever it can, not under a sanitizer); these are then its functions, and
// null in a program without it, so the heap helpers ask whichever allocator really runs.
extern "C" {
std::size_t nallocx(std::size_t size, int flags) __attribute__((weak));
int mallctl(const char* name, void* oldValue, std::size_t* oldLength, void* newValue, std::size_t newLength)
    __attribute__((weak));
}

namespace quorrel {

inline bool runsOnJemalloc() noexcept { return nallocx != nullptr && mallctl != nullptr; }

}  // namespace quorrel
