#include "core/scanner/WalkHandover.h"

#include <utility>

namespace quorrel {

std::unique_ptr<WalkPage> WalkHandover::takeSparePage() {
  std::unique_ptr<WalkPage> page;
  {
    const std::lock_guard lock(mutex_);
    if (!spare_.empty()) {
      page = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  if (!page) {
    return std::make_unique<WalkPage>();
  }
  page->clear();
  return page;
}

void WalkHandover::returnSparePage(std::unique_ptr<WalkPage> page) {
  const std::lock_guard lock(mutex_);
  spare_.push_back(std::move(page));
}

void WalkHandover::abandon() {
  progress.abandon();
  pages.cancel();
}

}  // namespace quorrel
