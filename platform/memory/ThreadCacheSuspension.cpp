#include "platform/memory/ThreadCacheSuspension.h"

#include <cstddef>

#include "platform/memory/Jemalloc.h"

namespace quorrel {
namespace {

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
    : resumes_(runsOnJemalloc() && setThreadCacheEnabled(false)) {}

ThreadCacheSuspension::~ThreadCacheSuspension() {
  if (resumes_) {
    setThreadCacheEnabled(true);
  }
}

}  // namespace quorrel
