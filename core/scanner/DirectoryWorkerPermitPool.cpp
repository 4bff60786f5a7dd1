/*
 * Counts the permits in use under one mutex, and refuses at the limit instead of waiting.
 */
#include "core/scanner/DirectoryWorkerPermitPool.h"

namespace quorrel {

DirectoryWorkerPermitPool& DirectoryWorkerPermitPool::shared() {
  static auto* pool = new DirectoryWorkerPermitPool();
  return *pool;
}

bool DirectoryWorkerPermitPool::tryAcquire() {
  std::lock_guard lock(mutex_);
  // Test and increment share one lock: with 15 taken, two simultaneous callers get one permit and
  // one refusal.
  if (activeWorkerCount_ >= maximumWorkers) {
    return false;
  }
  ++activeWorkerCount_;
  return true;
}

void DirectoryWorkerPermitPool::release() {
  std::lock_guard lock(mutex_);
  if (activeWorkerCount_ > 0) {
    --activeWorkerCount_;
  }
}

std::int64_t DirectoryWorkerPermitPool::activeWorkerCount() const {
  std::lock_guard lock(mutex_);
  return activeWorkerCount_;
}

}  // namespace quorrel
