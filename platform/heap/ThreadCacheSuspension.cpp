#include "platform/heap/ThreadCacheSuspension.h"

#include <cstddef>

#include "platform/heap/Jemalloc.h"

namespace quorrel {
namespace {

// Whether the calling thread's cache is off only because a suspension left it so.
thread_local bool cacheOwed = false;

// Turns the calling thread's cache on or off and answers whether it was on (false when refused).
bool setThreadCacheEnabled(bool enabled) noexcept {
  bool wasEnabled = false;
  std::size_t length = sizeof wasEnabled;
  if (mallctl("thread.tcache.enabled", &wasEnabled, &length, &enabled, sizeof enabled) != 0) {
    return false;
  }
  return wasEnabled;
}

}  // namespace

ThreadCacheSuspension::ThreadCacheSuspension() noexcept
    : outermost_(runsOnJemalloc() && (setThreadCacheEnabled(false) || cacheOwed)) {
  cacheOwed = false;
}

ThreadCacheSuspension::~ThreadCacheSuspension() {
  if (outermost_) {
    cacheOwed = true;
  }
}

void resumeSuspendedThreadCache() noexcept {
  if (cacheOwed) {
    cacheOwed = false;
    setThreadCacheEnabled(true);
  }
}

}  // namespace quorrel
