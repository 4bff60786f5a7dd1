#include "core/analysis/IndexSubtreeWalk.h"

#include <algorithm>

namespace quorrel {
namespace {

constexpr std::ptrdiff_t kSiblingsAhead = 8;

// Storages lie anywhere in memory, and a walk that only reads each node's kind and size waits on
// little else: the siblings a few places on are asked for ahead, to be there when their turn comes.
void prefetchStorage(IndexNodeChildren::Iterator child) { __builtin_prefetch(&(*child).storage()); }

}  // namespace

std::optional<IndexNodeView> IndexSubtreeWalk::next() {
  if (pending_) {
    current_ = pending_;
    pending_.reset();
    return current_;
  }
  if (!current_) {
    return std::nullopt;
  }
  const IndexNodeChildren& children = current_->children();
  if (!children.empty()) {
    frames_.push_back({children.begin(), children.end(), *children.begin(), 0});
    const std::ptrdiff_t first = std::min<std::ptrdiff_t>(kSiblingsAhead, children.end() - children.begin());
    for (std::ptrdiff_t ahead = 0; ahead < first; ++ahead) {
      prefetchStorage(order_ == Order::reversed ? children.end() - 1 - ahead : children.begin() + ahead);
    }
  }
  while (!frames_.empty()) {
    Frame& frame = frames_.back();
    if (frame.unvisitedBegin != frame.unvisitedEnd) {
      if (frame.unvisitedEnd - frame.unvisitedBegin > kSiblingsAhead) {
        prefetchStorage(order_ == Order::reversed ? frame.unvisitedEnd - 1 - kSiblingsAhead
                                                  : frame.unvisitedBegin + kSiblingsAhead);
      }
      frame.child = order_ == Order::reversed ? *--frame.unvisitedEnd : *frame.unvisitedBegin++;
      current_ = frame.child;
      builtLevels_ = std::min(builtLevels_, frames_.size() - 1);  // this level's name changed
      return current_;
    }
    frames_.pop_back();
  }
  current_.reset();
  return std::nullopt;
}

std::string_view IndexSubtreeWalk::path() {
  path_.resize(builtLevels_ == 0 ? startPathLength_ : frames_[builtLevels_ - 1].pathLength);
  for (; builtLevels_ < frames_.size(); ++builtLevels_) {
    if (!path_.ends_with('/')) {
      path_.push_back('/');
    }
    Frame& frame = frames_[builtLevels_];
    path_.append(frame.child.name());
    frame.pathLength = path_.size();
  }
  return path_;
}

}  // namespace quorrel
