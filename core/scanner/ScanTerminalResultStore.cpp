/*
 * Passes a scan's terminal result between threads under a mutex; reading copies it, so it stays
 * available for later reads.
 */
#include "core/scanner/ScanTerminalResultStore.h"

#include <utility>

namespace quorrel {

void ScanTerminalResultStore::store(ScanTerminalResult result) {
  std::lock_guard lock(mutex_);
  if (!storedResult_) {
    storedResult_ = std::move(result);
  }
}

std::optional<ScanTerminalResult> ScanTerminalResultStore::storedResult() const {
  std::lock_guard lock(mutex_);
  return storedResult_;
}

}  // namespace quorrel
