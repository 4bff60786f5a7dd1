#include "Quorrel/savedscans/SavedScanOpenRequestQueue.h"

#include <algorithm>
#include <utility>

namespace quorrel {

SavedScanOpenRequestQueue::SavedScanOpenRequestQueue(WaitUntilAvailable waitUntilAvailable, Open open)
    : waitUntilAvailable_(std::move(waitUntilAvailable)), open_(std::move(open)) {}

bool SavedScanOpenRequestQueue::enqueue(const std::vector<std::string>& paths) {
  if (isStopped_) {
    return false;
  }
  bool addedFile = false;
  for (const auto& path : paths) {
    if (!path.starts_with('/')) {
      continue;
    }
    addedFile = true;
    if (activePath_ == path || std::ranges::find(pendingPaths_, path) != pendingPaths_.end()) {
      continue;
    }
    pendingPaths_.push_back(path);
  }
  if (!addedFile) {
    return false;
  }
  ++requestRevision_;
  startDrainingIfReady();
  return true;
}

void SavedScanOpenRequestQueue::startDrainingIfReady() {
  if (!isReady_ || isStopped_ || isDraining_ || pendingPaths_.empty()) {
    return;
  }
  isDraining_ = true;
  openNext(++drainSerial_);
}

void SavedScanOpenRequestQueue::openNext(std::uint64_t drain) {
  if (drain != drainSerial_ || isStopped_) {
    return;
  }
  if (pendingPaths_.empty()) {
    isDraining_ = false;
    return;
  }
  waitUntilAvailable_([this, drain] {
    if (drain != drainSerial_ || isStopped_ || pendingPaths_.empty()) {
      return;
    }
    activePath_ = pendingPaths_.front();
    pendingPaths_.pop_front();
    open_(*activePath_, [this, drain] {
      activePath_.reset();
      openNext(drain);
    });
  });
}

void SavedScanOpenRequestQueue::stop() {
  isStopped_ = true;
  pendingPaths_.clear();
  isDraining_ = false;
  ++drainSerial_;
}

}  // namespace quorrel
